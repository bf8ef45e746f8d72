#include "db/database.hpp"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "base/file_system.hpp"
#include "base/os_error.hpp"

namespace tarnwick {
namespace {

// SQLite cannot bind these: the key goes between x' and ' inside a double-quoted
// string, with its own double quotes doubled.
std::string quoted_raw_key(std::string_view key) {
  std::string out = "\"x'";
  for (char c : key) {
    out += c;
    if (c == '"') out += '"';
  }
  out += "'\"";
  return out;
}

std::string single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

// Reading the schema fails on a wrong key or a file that is no database, before
// anything is written.
Status check_key(Connection& conn) {
  auto stmt = TRY(conn.prepare("SELECT count(*) FROM sqlite_master"));
  TRY(stmt.step_to_row());
  return {};
}

// The engine would wait on a pipe or a device for ever, and read a file that fails as
// one that holds no database: the file's own first bytes are read first.
Status check_readable_file(const std::string& path) {
  auto file = TRY(open_regular_file(path));
  if (!file) return fail(os_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
  char header[16];
  if (::pread(file->fd.get(), header, sizeof header, 0) < 0) return fail(last_os_error_text());
  return {};
}

Result<Database> make_database(Connection conn) {
  Database db{Guarded<Connection>(std::move(conn))};
  TRY(init_schema(db));
  return db;
}

Status set_key(Connection& conn, std::string_view key) {
  TRY(conn.execute_batch("PRAGMA key = " + quoted_raw_key(key) + ";"));
  return check_key(conn);
}

}  // namespace

Result<Database> open_encrypted(const std::string& path, std::string_view key) {
  auto conn = TRY(Connection::open(path));
  TRY(set_key(conn, key));
  return make_database(std::move(conn));
}

Result<Database> open_existing_encrypted(const std::string& path, std::string_view key) {
  auto conn = TRY(Connection::open_existing(path));
  TRY(set_key(conn, key));
  return Database{Guarded<Connection>(std::move(conn))};
}

Result<Database> open_in_memory() { return make_database(TRY(Connection::open(":memory:"))); }

Result<bool> is_plaintext_database(const std::string& path) {
  TRY(check_readable_file(path));
  auto conn = TRY(Connection::open_existing(path));
  auto checked = check_key(conn);
  if (checked) return true;
  if (conn.last_error_is_not_a_database()) return false;
  return fail(checked.error());
}

Result<BooksFile> probe_books_file(const std::string& path) {
  auto probed = [&]() -> Result<BooksFile> {
    if (!TRY(entry_exists(path))) return BooksFile::missing;
    return TRY(is_plaintext_database(path)) ? BooksFile::plaintext : BooksFile::encrypted;
  }();
  if (!probed) return fail(path + ": " + probed.error());
  return probed;
}

std::string migration_copy_path(const std::string& path) { return path + ".enc"; }

void remove_migration_copy(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(migration_copy_path(path), ignored);
}

Status export_encrypted_copy(const std::string& path, std::string_view key) {
  const std::string copy_path = migration_copy_path(path);
  auto conn = Connection::open(path);
  if (!conn) return fail("打开待迁移库失败: " + conn.error());
  auto exported = conn->execute_batch("ATTACH DATABASE " + single_quoted(copy_path) +
                                      " AS enc KEY " + quoted_raw_key(key) +
                                      ";SELECT sqlcipher_export('enc');DETACH DATABASE enc;");
  if (!exported) return fail("加密迁移失败: " + exported.error());
  return {};
}

Status put_copy_in_place(const std::string& path) {
  std::error_code renamed;
  std::filesystem::rename(migration_copy_path(path), path, renamed);
  if (renamed) return fail("替换数据库文件失败: " + os_error_text(renamed));
  return {};
}

Status migrate_to_encrypted(const std::string& path, std::string_view key) {
  remove_migration_copy(path);
  TRY(export_encrypted_copy(path, key));
  return put_copy_in_place(path);
}

}  // namespace tarnwick
