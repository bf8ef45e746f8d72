/*
 * Computes an account's balance over its whole subtree in three steps. It collects the account and
 * its descendant ids, then runs one SUM query with a placeholder per id (plus a date bound when
 * asked) for debits minus credits, then reads the asked account's type to sign the result. Each
 * step's failure comes back with its own prefix before the engine's error.
 */
#include "ledger/balances.hpp"

#include <vector>

#include "db/columns.hpp"
#include "ledger/account_tree.hpp"
#include "ledger/account_type.hpp"

namespace tarnwick {
namespace {

std::string balance_sql(std::size_t account_count, bool dated) {
  std::string placeholders;
  // With 3 accounts this gives "?,?,?"; the list is never empty here, since the asked account is
  // always included.
  for (std::size_t i = 0; i < account_count; ++i) placeholders += i == 0 ? "?" : ",?";
  // COALESCE turns the NULL sum of no matching entries into 0.0, and the aggregate always yields
  // one row to read.
  std::string sql =
      "SELECT COALESCE(SUM(e.debit_amount), 0.0) - COALESCE(SUM(e.credit_amount), 0.0)\n"
      "         FROM entries e\n"
      "         JOIN transactions t ON e.transaction_id = t.id\n"
      "         WHERE e.account_id IN (" +
      placeholders + ") AND t.is_voided = 0";
  // Unnumbered placeholders take 1..n, so the date is ?n+1; with 3 accounts it is ?4.
  if (dated) sql += " AND t.date <= ?" + std::to_string(account_count + 1);
  return sql;
}

// Debits minus credits of every entry on the listed accounts.
Result<double> raw_balance(Statement& query, const std::vector<std::int64_t>& account_ids,
                           const std::optional<std::string>& as_of) {
  int index = 1;
  // Binds in the order of account_ids and the date last, matching the numbering balance_sql chose.
  for (std::int64_t id : account_ids) TRY(query.bind(index++, id));
  if (as_of) TRY(query.bind(index, std::string_view(*as_of)));
  TRY(query.step_to_row());
  return read_float(query, 0);
}

Result<std::string> account_type(Connection& conn, std::int64_t account_id) {
  auto query = TRY(conn.prepare("SELECT type FROM accounts WHERE id = ?1"));
  TRY(query.bind(1, account_id));
  TRY(query.step_to_row());
  return read_text(query, 0);
}

// Credit-normal types are negated so a credit excess reads positive, and a raw 0.0 becomes -0.0;
// any other text, such as "Asset", gives 0.0 because types compare exactly.
double signed_by_type(std::string_view type, double raw) {
  if (is_debit_normal(type)) return raw;
  if (type == AccountType::LIABILITY || type == AccountType::EQUITY ||
      type == AccountType::INCOME) {
    return -raw;
  }
  return 0.0;
}

}  // namespace

Result<double> get_account_balance(Connection& conn, std::int64_t account_id,
                                   const std::optional<std::string>& as_of) {
  std::vector<std::int64_t> account_ids{account_id};
  for (std::int64_t id : TRY(get_descendant_ids(conn, account_id))) account_ids.push_back(id);

  auto query = conn.prepare(balance_sql(account_ids.size(), as_of.has_value()));
  if (!query) return fail("准备余额查询失败: " + query.error());
  auto raw = raw_balance(*query, account_ids, as_of);
  if (!raw) return fail("查询余额失败: " + raw.error());

  auto type = account_type(conn, account_id);
  if (!type) return fail("查询账户类型失败: " + type.error());
  return signed_by_type(*type, *raw);
}

}  // namespace tarnwick
