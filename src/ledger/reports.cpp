/*
 * Builds the balance sheet, trial balance and income summary from top-level accounts only. Each
 * top-level balance already includes its descendants, so listing the children too would count them
 * twice. Amounts within AMOUNT_TOLERANCE of zero make no line and add nothing to the totals. The
 * first two reports use balances as of a date; the income summary uses the change over a period.
 */
#include "ledger/reports.hpp"

#include <algorithm>
#include <cmath>

#include "ledger/account_type.hpp"
#include "ledger/balances.hpp"
#include "ledger/dates.hpp"
#include "ledger/reads.hpp"

namespace tarnwick {
namespace {

// Strictly greater: 0.001 makes no line, while 0.0011 does.
bool makes_a_line(double amount) { return std::abs(amount) > AMOUNT_TOLERANCE; }

void add_line(std::vector<AccountBalance>& list, double& total, const Account& account,
              double amount) {
  list.push_back(AccountBalance{account, amount});
  total += amount;
}

}  // namespace

Result<BalanceSheet> get_balance_sheet(Connection& conn, const std::string& as_of) {
  BalanceSheet sheet;
  sheet.as_of = as_of;
  // list_accounts orders by code, so each list comes out in code order.
  for (const Account& account : TRY(list_accounts(conn))) {
    if (account.parent_id) continue;
    std::vector<AccountBalance>* list = nullptr;
    double* total = nullptr;
    if (account.type == AccountType::ASSET) {
      list = &sheet.asset_accounts;
      total = &sheet.total_assets;
    } else if (account.type == AccountType::LIABILITY) {
      list = &sheet.liability_accounts;
      total = &sheet.total_liabilities;
    } else if (account.type == AccountType::EQUITY) {
      list = &sheet.equity_accounts;
      total = &sheet.total_equity;
    } else {
      // Income, expense and any unknown type stay off the balance sheet.
      continue;
    }
    double amount = TRY(get_account_balance(conn, account.id, as_of));
    if (makes_a_line(amount)) add_line(*list, *total, account, amount);
  }
  return sheet;
}

Result<std::vector<TrialBalanceRow>> get_trial_balance(Connection& conn,
                                                       const std::optional<std::string>& as_of) {
  std::vector<TrialBalanceRow> rows;
  for (const Account& account : TRY(list_accounts(conn))) {
    if (account.parent_id) continue;
    double amount = TRY(get_account_balance(conn, account.id, as_of));
    if (!makes_a_line(amount)) continue;
    // Liability, equity, income and any unknown type go to the credit column. The amount is not
    // made positive, so a contra balance shows negative.
    bool debit_side = is_debit_normal(account.type);
    rows.push_back(TrialBalanceRow{account.code, account.name, account.type,
                                   debit_side ? amount : 0.0, debit_side ? 0.0 : amount});
  }
  // Sorts again by the code's bytes; rows with equal codes keep their order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.account_code < b.account_code; });
  return rows;
}

Result<double> get_period_change(Connection& conn, std::int64_t account_id, const std::string& from,
                                 const std::string& to) {
  // The end includes `to`, and the start bound is the day before `from`: from "2024-03-15" the
  // bound is "2024-03-14", so March 15 counts. When `from` does not read as a date it is the bound
  // itself, and its own day falls outside the change.
  double end = TRY(get_account_balance(conn, account_id, to));
  double start = TRY(get_account_balance(conn, account_id, period_start_bound(from)));
  return end - start;
}

Result<IncomeSummary> get_income_summary(Connection& conn, const std::string& from,
                                         const std::string& to) {
  IncomeSummary summary;
  summary.from = from;
  summary.to = to;
  for (const Account& account : TRY(list_accounts(conn))) {
    if (account.parent_id) continue;
    bool income = account.type == AccountType::INCOME;
    if (!income && account.type != AccountType::EXPENSE) continue;
    double amount = TRY(get_period_change(conn, account.id, from, to));
    if (!makes_a_line(amount)) continue;
    if (income) {
      add_line(summary.income_accounts, summary.total_income, account, amount);
    } else {
      add_line(summary.expense_accounts, summary.total_expenses, account, amount);
    }
  }
  summary.net_income = summary.total_income - summary.total_expenses;
  return summary;
}

}  // namespace tarnwick
