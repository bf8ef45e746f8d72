/*
 * Wraps the SQLite C API in owning types that report failures as fail(...) results carrying the
 * engine's message. Connection owns the handle and closes it with sqlite3_close_v2. Statement owns
 * a prepared statement and keeps a raw copy of its connection's handle for error text, so it must
 * be dropped before that Connection. DatabaseTransaction sends BEGIN and holds a pointer to the
 * Connection; unless commit succeeds, its destructor sends ROLLBACK.
 */
#include "db/sqlite.hpp"

#include <sqlite3.h>

#include <utility>

namespace tarnwick {

void Connection::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void Statement::Finalize::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

Result<Connection> Connection::open(const std::string& path) {
  constexpr int FLAGS =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  // The build fails if these flags stop matching the value given in the header.
  static_assert(FLAGS == 0x8046);
  return open_with(path, FLAGS);
}

Result<Connection> Connection::open_existing(const std::string& path) {
  return open_with(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
}

Result<Connection> Connection::open_with(const std::string& path, int flags) {
  // sqlite3_open_v2 reads a C string, so an embedded nul would quietly cut the path short. For
  // "a.db\0x" this fails with position 4.
  if (auto nul = path.find('\0'); nul != std::string::npos) {
    return fail("nul byte found in provided data at position: " + std::to_string(nul));
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // The handle is wrapped before rc is checked, so a handle SQLite returns on failure still gets
  // closed. That handle also carries the detailed message; when it is null, only the generic text
  // for rc is left.
  Connection conn(raw);
  if (rc != SQLITE_OK) {
    return fail(raw != nullptr ? conn.error_message() : std::string(sqlite3_errstr(rc)));
  }
  return conn;
}

Status Connection::execute_batch(const std::string& sql) {
  char* message = nullptr;
  // The message buffer comes from SQLite, so it is copied and then released with sqlite3_free.
  int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  std::string text = message != nullptr ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return fail(std::move(text));
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Passing the byte length means the view needs no trailing nul. Only the first statement in sql
  // is compiled.
  int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  Statement statement(db_.get(), stmt);
  if (rc != SQLITE_OK) return fail(error_message());
  return statement;
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_.get()); }

std::string Connection::error_message() const { return sqlite3_errmsg(db_.get()); }

bool Connection::last_error_is_not_a_database() const {
  return sqlite3_errcode(db_.get()) == SQLITE_NOTADB;
}

bool Connection::on_file() const {
  const char* name = sqlite3_db_filename(db_.get(), "main");
  // An in-memory or temporary database reports an empty name.
  return name != nullptr && *name != '\0';
}

bool Connection::cipher_failed() {
  auto status = prepare("PRAGMA cipher_status");
  if (!status) return true;
  auto row = status->step();
  // A failed prepare, a step error, no row, or any value other than "1" all count as failed.
  return !row || !*row || status->column_text(0) != "1";
}

Status Statement::check_bind(int rc) {
  if (rc == SQLITE_OK) return {};
  return fail(sqlite3_errmsg(db_));
}

Status Statement::bind(int index, std::int64_t value) {
  return check_bind(sqlite3_bind_int64(stmt_.get(), index, value));
}

Status Statement::bind(int index, double value) {
  return check_bind(sqlite3_bind_double(stmt_.get(), index, value));
}

Status Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, because the view's buffer may be gone
  // before the step runs.
  return check_bind(sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(),
                                        SQLITE_TRANSIENT, SQLITE_UTF8));
}

Status Statement::bind_null(int index) { return check_bind(sqlite3_bind_null(stmt_.get(), index)); }

Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message is copied before reset, which can replace the connection's error.
  std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_.get());
  return fail(std::move(message));
}

Status Statement::step_to_row() {
  if (!TRY(step())) return fail(std::string(NO_ROWS_MESSAGE));
  return {};
}

void Statement::reset() { sqlite3_reset(stmt_.get()); }

Statement::Type Statement::column_type(int column) const {
  switch (sqlite3_column_type(stmt_.get(), column)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
  }
}

std::int64_t Statement::column_int64(int column) const {
  return sqlite3_column_int64(stmt_.get(), column);
}

double Statement::column_double(int column) const {
  return sqlite3_column_double(stmt_.get(), column);
}

std::string_view Statement::column_text(int column) const {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  // The size is taken after the text call, so it is the length of the same converted value. A NULL
  // column gives an empty view, the same as empty text; column_type tells them apart.
  int size = sqlite3_column_bytes(stmt_.get(), column);
  return text != nullptr ? std::string_view(text, size) : std::string_view();
}

std::string Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(stmt_.get(), column);
  return name != nullptr ? name : "";
}

Result<DatabaseTransaction> DatabaseTransaction::begin(Connection& conn) {
  if (auto begun = conn.execute_batch("BEGIN"); !begun) {
    return fail("开始数据库事务失败: " + begun.error());
  }
  return DatabaseTransaction(&conn);
}

DatabaseTransaction::DatabaseTransaction(DatabaseTransaction&& other) noexcept
    : conn_(std::exchange(other.conn_, nullptr)) {}

DatabaseTransaction::~DatabaseTransaction() {
  // The destructor cannot report errors, so a failed ROLLBACK is ignored.
  if (conn_ != nullptr) (void)conn_->execute_batch("ROLLBACK");
}

Status DatabaseTransaction::commit() {
  auto committed = conn_->execute_batch("COMMIT");
  if (!committed) return fail("提交数据库事务失败: " + committed.error());
  // conn_ is cleared only after COMMIT succeeds, so a failed commit is still rolled back at
  // destruction.
  conn_ = nullptr;
  return {};
}

}  // namespace tarnwick
