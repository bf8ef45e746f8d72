#include <string>

#include "db/database.hpp"
#include "db/seed_data.hpp"

namespace tarnwick {
namespace {

Result<std::int64_t> count_rows(Connection& conn, const char* sql) {
  auto stmt = TRY(conn.prepare(sql));
  TRY(stmt.step_to_row());
  return stmt.column_int64(0);
}

}  // namespace

Result<std::int64_t> count_institutions(Connection& conn) {
  return count_rows(conn, "SELECT COUNT(*) FROM institutions");
}

// Safe on every open: creates only what is missing and never changes a stored row. One
// transaction, so a new file killed while it is made holds all of it or none.
Status init_schema(Database& db) {
  auto conn = db.conn.lock_or_stop("Database Mutex poisoned");
  auto transaction = TRY(DatabaseTransaction::begin(*conn));
  TRY(conn->execute_batch(SCHEMA_SCRIPT));
  // On every open after the first these fail because the column exists.
  for (const char* statement : LATE_ACCOUNT_COLUMNS) (void)conn->execute_batch(statement);

  if (TRY(count_rows(*conn, "SELECT COUNT(*) FROM accounts")) == 0) {
    TRY(conn->execute_batch(DEFAULT_CHART_OF_ACCOUNTS));
    if (TRY(count_institutions(*conn)) == 0) TRY(conn->execute_batch(INSTITUTIONS_SEED_SCRIPT));
  }
  return transaction.commit();
}

}  // namespace tarnwick
