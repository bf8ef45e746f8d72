/*
 * Assembles the home-screen figures from the balance sheet, this month's income summary, the
 * recent active transactions and the account count. Today's date is read once, so every figure
 * uses the same day. The four reads run in order, and the first failure fails the whole call.
 */
#include "ledger/dashboard.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "db/columns.hpp"
#include "ledger/dates.hpp"
#include "ledger/reads.hpp"
#include "ledger/reports.hpp"

namespace tarnwick {
namespace {

// Pads only the month: {2024, 3, 15} gives "2024-03-01".
std::string month_start(const LocalDate& today) {
  char month[8];
  std::snprintf(month, sizeof month, "%02u", today.month);
  return std::to_string(today.year) + "-" + month + "-01";
}

// Starts from negative zero, so an empty list stays apart from a list that nets to 0.
double sum_of_balances(const std::vector<AccountBalance>& lines) {
  double sum = -0.0;
  for (const AccountBalance& line : lines) sum += line.balance;
  return sum;
}

// COUNT(*) always yields one row, so one step reads it.
Result<std::int64_t> read_count(Statement& query) {
  TRY(query.step_to_row());
  return read_integer(query, 0);
}

Result<std::int64_t> count_accounts(Connection& conn) {
  auto query = conn.prepare("SELECT COUNT(*) FROM accounts");
  if (!query) return fail("准备查询失败: " + query.error());
  auto count = read_count(*query);
  if (!count) return fail("查询账户数失败: " + count.error());
  return count;
}

}  // namespace

Result<Dashboard> get_dashboard(Connection& conn) {
  const LocalDate today = clock().today();
  const std::string end = format_date(today);

  BalanceSheet sheet = TRY(get_balance_sheet(conn, end));
  IncomeSummary summary = TRY(get_income_summary(conn, month_start(today), end));
  std::vector<Transaction> recent = TRY(list_transactions(conn, DASHBOARD_RECENT_LIMIT, true));
  std::int64_t account_count = TRY(count_accounts(conn));

  Dashboard dashboard;
  dashboard.total_assets = sheet.total_assets;
  dashboard.total_liabilities = sheet.total_liabilities;
  // Both totals cover only top-level accounts whose balance passed the tolerance.
  dashboard.net_worth = sheet.total_assets - sheet.total_liabilities;
  // Sums the listed lines rather than taking total_income, so when no account moved the result is
  // -0.0.
  dashboard.income_this_month = sum_of_balances(summary.income_accounts);
  dashboard.expense_this_month = sum_of_balances(summary.expense_accounts);
  dashboard.recent_transactions = std::move(recent);
  dashboard.account_count = account_count;
  return dashboard;
}

}  // namespace tarnwick
