/*
 * Declares the ledger commands. Each takes the app-state lock and returns a Result holding the
 * engine record it asks for, and the optional parameters such as limit and as_of are passed on
 * unchanged.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.hpp"
#include "base/result.hpp"
#include "ledger/records.hpp"

namespace tarnwick {

// The data commands over the books: thin layers over the engine's operations.
Result<std::vector<AccountInfo>> cmd_get_accounts(AppStateLock& state);
Result<Dashboard> cmd_get_dashboard(AppStateLock& state);
// An empty limit reaches the engine as empty.
Result<std::vector<Transaction>> cmd_get_transactions(AppStateLock& state,
                                                      std::optional<std::int64_t> limit);
Result<Transaction> cmd_post_transaction(AppStateLock& state, const std::string& date,
                                         const std::string& memo,
                                         const std::vector<EntryInput>& entries);
Result<Transaction> cmd_void_transaction(AppStateLock& state, std::int64_t transaction_id);
// Here as_of is required, while the trial balance takes it as optional.
Result<BalanceSheet> cmd_get_balance_sheet(AppStateLock& state, const std::string& as_of);
Result<std::vector<TrialBalanceRow>> cmd_get_trial_balance(AppStateLock& state,
                                                           const std::optional<std::string>& as_of);
// Both bounds of the income summary are passed on as given.
Result<IncomeSummary> cmd_get_income_summary(AppStateLock& state, const std::string& from,
                                             const std::string& to);

// No data command: answers from the fixed catalogue, without state or lock.
Result<std::vector<AccountSubtypeOption>> cmd_get_account_subtypes(std::string_view category);

}  // namespace tarnwick
