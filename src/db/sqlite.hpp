#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tarnwick {

// The message a single-row read gives when the query yields nothing.
inline constexpr std::string_view NO_ROWS_MESSAGE = "Query returned no rows";

class Statement;

// One SQLite connection; closed when dropped. Errors are the engine's own messages.
class Connection {
 public:
  // Opens with the program's connection settings: read-write, create, URI names,
  // no engine-side mutex (SQLITE_OPEN_READWRITE | CREATE | URI | NOMUTEX = 0x8046).
  static Result<Connection> open(const std::string& path);
  // The same, but for a file that must already be there: none is created in its place.
  static Result<Connection> open_existing(const std::string& path);

  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;

  // Runs every statement of the batch in turn; stops at the first failure.
  Status execute_batch(const std::string& sql);
  Result<Statement> prepare(std::string_view sql);
  std::int64_t last_insert_rowid() const;
  std::string error_message() const;
  // Whether the last failure was the engine's "file is not a database": what a file
  // encrypted with another key, or with one at all, gives.
  bool last_error_is_not_a_database() const;
  // Whether the main database is a file rather than memory.
  bool on_file() const;
  // Whether the cipher has met a page it could not read: from then on it refuses every
  // page of this connection, so only a new connection reads the file again.
  bool cipher_failed();

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  explicit Connection(sqlite3* db) : db_(db) {}
  static Result<Connection> open_with(const std::string& path, int flags);
  std::unique_ptr<sqlite3, Close> db_;
};

// A prepared statement; finalized when dropped. Parameters are numbered from 1,
// columns from 0.
class Statement {
 public:
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;

  Status bind(int index, std::int64_t value);
  Status bind(int index, double value);
  Status bind(int index, std::string_view text);
  Status bind_null(int index);

  // True while a row is ready; false when the statement is done.
  Result<bool> step();
  // Steps once and insists on a row: NO_ROWS_MESSAGE otherwise.
  Status step_to_row();
  // Makes the statement ready to run again from its first row; the bindings stay.
  void reset();

  enum class Type { Integer, Real, Text, Blob, Null };
  Type column_type(int column) const;
  std::int64_t column_int64(int column) const;
  double column_double(int column) const;
  // Valid until the next step.
  std::string_view column_text(int column) const;
  std::string column_name(int column) const;

 private:
  friend class Connection;
  struct Finalize {
    void operator()(sqlite3_stmt* stmt) const;
  };
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Status check_bind(int rc);

  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

// A database transaction that rolls back unless committed. Named apart from the
// journal's Transaction record, which shares the namespace.
class DatabaseTransaction {
 public:
  static Result<DatabaseTransaction> begin(Connection& conn);
  DatabaseTransaction(DatabaseTransaction&& other) noexcept;
  DatabaseTransaction& operator=(DatabaseTransaction&&) = delete;
  ~DatabaseTransaction();

  Status commit();

 private:
  explicit DatabaseTransaction(Connection* conn) : conn_(conn) {}
  Connection* conn_;
};

}  // namespace tarnwick
