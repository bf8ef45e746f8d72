#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/sqlite.hpp"
#include "ledger/records.hpp"

namespace tarnwick {

// Each report lists only top-level accounts, in code order, each with the balance of
// its whole subtree; amounts within AMOUNT_TOLERANCE of zero make no line. Dates are
// compared with the stored ones as text. The first failing balance fails the report.

// Asset, liability and equity accounts as of the date.
Result<BalanceSheet> get_balance_sheet(Connection& conn, const std::string& as_of);
// Every type, each amount in the column of its normal side, even when negative.
Result<std::vector<TrialBalanceRow>> get_trial_balance(Connection& conn,
                                                       const std::optional<std::string>& as_of);
// The movement of the subtree's balance over transactions dated `from` to `to`,
// both days included.
Result<double> get_period_change(Connection& conn, std::int64_t account_id, const std::string& from,
                                 const std::string& to);
// Income and expense accounts by their movement over the period.
Result<IncomeSummary> get_income_summary(Connection& conn, const std::string& from,
                                         const std::string& to);

}  // namespace tarnwick
