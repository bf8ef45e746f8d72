/*
 * Reads accounts, transactions and entries into records. all_rows calls a row reader until it
 * reports no more rows. The transaction reads then fetch each transaction's entries with a
 * separate query keyed on its id. list_transactions runs its queries inside one database
 * transaction; get_transaction does not.
 */
#include "ledger/reads.hpp"

#include <string>
#include <string_view>

#include "ledger/rows.hpp"

namespace tarnwick {
namespace {

// Clauses are appended to this text, so it ends before any WHERE.
constexpr const char* TRANSACTION_COLUMNS =
    "SELECT id, date, memo, is_voided, created_at FROM transactions";

// Every row of the query that converts, in order; a failing step fails the list with the
// list's own words in front of the engine's.
template <class Record>
Result<std::vector<Record>> all_rows(Statement& query,
                                     Result<std::optional<Record>> (*next)(Statement&),
                                     std::string_view failure) {
  std::vector<Record> rows;
  for (;;) {
    auto row = next(query);
    if (!row) return fail(std::string(failure) + row.error());
    // An empty optional means the rows ran out.
    if (!*row) return rows;
    rows.push_back(std::move(**row));
  }
}

Result<Transaction> read_transaction(Connection& conn, std::int64_t id) {
  auto query = TRY(conn.prepare(std::string(TRANSACTION_COLUMNS) + " WHERE id = ?1"));
  TRY(query.bind(1, id));
  // No matching row fails here, which keeps the single read strict.
  TRY(query.step_to_row());
  return read_transaction_row(query);
}

}  // namespace

Result<std::vector<Account>> list_accounts(Connection& conn) {
  auto query = conn.prepare(
      "SELECT id, code, name, type, parent_id, is_active, created_at FROM accounts ORDER BY code");
  if (!query) return fail("准备查询账户失败: " + query.error());
  return all_rows(*query, next_account_row, "查询账户失败: ");
}

Result<Transaction> get_transaction(Connection& conn, std::int64_t id) {
  // The transaction row is read first; an error there stops before any entry is read.
  auto transaction = read_transaction(conn, id);
  if (!transaction) return fail("查询事务失败: " + transaction.error());
  transaction->entries = TRY(list_transaction_entries(conn, id));
  return transaction;
}

Result<std::vector<Transaction>> list_transactions(Connection& conn,
                                                   std::optional<std::int64_t> limit,
                                                   bool only_active) {
  std::string sql = TRANSACTION_COLUMNS;
  // The filter sits before LIMIT, so voided transactions never use up the limit.
  if (only_active) sql += " WHERE is_voided = 0";
  sql += " ORDER BY id DESC";
  // The limit is bound as a parameter; SQLite treats a negative LIMIT as no bound.
  if (limit) sql += " LIMIT ?1";

  // One read transaction for the whole list: one lock and one look at the file, instead
  // of one for each transaction's lines. Nothing is written, so it is rolled back.
  auto reading = TRY(DatabaseTransaction::begin(conn));
  auto query = conn.prepare(sql);
  if (!query) return fail("准备查询失败: " + query.error());
  if (limit) {
    if (auto bound = query->bind(1, *limit); !bound) return fail("准备查询失败: " + bound.error());
  }
  auto transactions = TRY(all_rows(*query, next_transaction_row, "查询失败: "));
  for (Transaction& transaction : transactions) {
    // One more query per listed transaction: with a limit of 5, this runs up to six queries.
    transaction.entries = TRY(list_transaction_entries(conn, transaction.id));
  }
  return transactions;
}

Result<std::vector<Entry>> list_transaction_entries(Connection& conn, std::int64_t transaction_id) {
  // LEFT JOIN keeps entries whose account row is missing, with no account name.
  auto query = conn.prepare(
      "SELECT e.id, e.transaction_id, e.account_id, a.name, e.debit_amount, e.credit_amount, "
      "e.memo\n"
      "             FROM entries e\n"
      "             LEFT JOIN accounts a ON e.account_id = a.id\n"
      "             WHERE e.transaction_id = ?1\n"
      "             ORDER BY e.id");
  if (!query) return fail("准备查询失败: " + query.error());
  // A bind failure carries the same prefix as a prepare failure.
  if (auto bound = query->bind(1, transaction_id); !bound) {
    return fail("准备查询失败: " + bound.error());
  }
  return all_rows(*query, next_entry_row, "查询失败: ");
}

}  // namespace tarnwick
