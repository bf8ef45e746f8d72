#include "ledger/reads.hpp"

#include <string>

#include "ledger/rows.hpp"

namespace tarnwick {
namespace {

constexpr const char* TRANSACTION_COLUMNS =
    "SELECT id, date, memo, is_voided, created_at FROM transactions";

Result<Transaction> read_transaction(Connection& conn, std::int64_t id) {
  auto query = TRY(conn.prepare(std::string(TRANSACTION_COLUMNS) + " WHERE id = ?1"));
  TRY(query.bind(1, id));
  TRY(query.step_to_row());
  return read_transaction_row(query);
}

}  // namespace

Result<std::vector<Account>> list_accounts(Connection& conn) {
  auto query = conn.prepare(
      "SELECT id, code, name, type, parent_id, is_active, created_at FROM accounts ORDER BY code");
  if (!query) return fail("准备查询账户失败: " + query.error());
  std::vector<Account> accounts;
  for (;;) {
    auto account = next_account_row(*query);
    if (!account) return fail("查询账户失败: " + account.error());
    if (!*account) return accounts;
    accounts.push_back(std::move(**account));
  }
}

Result<Transaction> get_transaction(Connection& conn, std::int64_t id) {
  auto transaction = read_transaction(conn, id);
  if (!transaction) return fail("查询事务失败: " + transaction.error());
  transaction->entries = TRY(list_transaction_entries(conn, id));
  return transaction;
}

Result<std::vector<Transaction>> list_transactions(Connection& conn,
                                                   std::optional<std::int64_t> limit,
                                                   bool only_active) {
  std::string sql = TRANSACTION_COLUMNS;
  if (only_active) sql += " WHERE is_voided = 0";
  sql += " ORDER BY id DESC";
  if (limit) sql += " LIMIT ?1";

  // One read transaction for the whole list: one lock and one look at the file, instead
  // of one for each transaction's lines. Nothing is written, so it is rolled back.
  auto reading = TRY(DatabaseTransaction::begin(conn));
  auto query = conn.prepare(sql);
  if (!query) return fail("准备查询失败: " + query.error());
  if (limit) {
    if (auto bound = query->bind(1, *limit); !bound) return fail("准备查询失败: " + bound.error());
  }
  std::vector<Transaction> transactions;
  for (;;) {
    auto transaction = next_transaction_row(*query);
    if (!transaction) return fail("查询失败: " + transaction.error());
    if (!*transaction) break;
    transactions.push_back(std::move(**transaction));
  }
  for (Transaction& transaction : transactions) {
    transaction.entries = TRY(list_transaction_entries(conn, transaction.id));
  }
  return transactions;
}

Result<std::vector<Entry>> list_transaction_entries(Connection& conn, std::int64_t transaction_id) {
  auto query = conn.prepare(
      "SELECT e.id, e.transaction_id, e.account_id, a.name, e.debit_amount, e.credit_amount, "
      "e.memo\n"
      "             FROM entries e\n"
      "             LEFT JOIN accounts a ON e.account_id = a.id\n"
      "             WHERE e.transaction_id = ?1\n"
      "             ORDER BY e.id");
  if (!query) return fail("准备查询失败: " + query.error());
  if (auto bound = query->bind(1, transaction_id); !bound) {
    return fail("准备查询失败: " + bound.error());
  }
  std::vector<Entry> entries;
  for (;;) {
    auto entry = next_entry_row(*query);
    if (!entry) return fail("查询失败: " + entry.error());
    if (!*entry) return entries;
    entries.push_back(std::move(**entry));
  }
}

}  // namespace tarnwick
