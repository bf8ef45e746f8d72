/*
 * Exposes the ledger engine as commands. Each data command hands run_data_command a function of a
 * Connection and returns what run_data_command returns. Accounts are joined with their balances
 * here, and only the subtype list goes without the state lock.
 */
#include "commands/ledger_commands.hpp"

#include "commands/state_frame.hpp"
#include "ledger/balances.hpp"
#include "ledger/dashboard.hpp"
#include "ledger/posting.hpp"
#include "ledger/reads.hpp"
#include "ledger/reports.hpp"
#include "ledger/subtypes.hpp"

namespace tarnwick {
namespace {

// Builds one AccountInfo per account, in list order, passing std::nullopt as the balance's
// optional argument; the first failing list or balance read ends the whole call with that failure.
Result<std::vector<AccountInfo>> list_account_infos(Connection& conn) {
  std::vector<AccountInfo> infos;
  for (Account& account : TRY(list_accounts(conn))) {
    double balance = TRY(get_account_balance(conn, account.id, std::nullopt));
    // Code, name and type are moved out because this account is not used again in this step of the
    // loop.
    infos.push_back(AccountInfo{account.id, std::move(account.code), std::move(account.name),
                                std::move(account.type), account.parent_id, balance});
  }
  return infos;
}

}  // namespace

Result<std::vector<AccountInfo>> cmd_get_accounts(AppStateLock& state) {
  return run_data_command(state, list_account_infos);
}

Result<Dashboard> cmd_get_dashboard(AppStateLock& state) {
  return run_data_command(state, [](Connection& conn) { return get_dashboard(conn); });
}

Result<std::vector<Transaction>> cmd_get_transactions(AppStateLock& state,
                                                      std::optional<std::int64_t> limit) {
  // The limit passes through as given, empty included, with false as the third argument of
  // list_transactions.
  return run_data_command(state,
                          [&](Connection& conn) { return list_transactions(conn, limit, false); });
}

Result<Transaction> cmd_post_transaction(AppStateLock& state, const std::string& date,
                                         const std::string& memo,
                                         const std::vector<EntryInput>& entries) {
  return run_data_command(
      state, [&](Connection& conn) { return post_transaction(conn, date, memo, entries); });
}

Result<Transaction> cmd_void_transaction(AppStateLock& state, std::int64_t transaction_id) {
  // The result is the transaction that the engine's void_transaction returns for this id.
  return run_data_command(state,
                          [&](Connection& conn) { return void_transaction(conn, transaction_id); });
}

Result<BalanceSheet> cmd_get_balance_sheet(AppStateLock& state, const std::string& as_of) {
  return run_data_command(state, [&](Connection& conn) { return get_balance_sheet(conn, as_of); });
}

Result<std::vector<TrialBalanceRow>> cmd_get_trial_balance(
    AppStateLock& state, const std::optional<std::string>& as_of) {
  return run_data_command(state, [&](Connection& conn) { return get_trial_balance(conn, as_of); });
}

Result<IncomeSummary> cmd_get_income_summary(AppStateLock& state, const std::string& from,
                                             const std::string& to) {
  return run_data_command(state,
                          [&](Connection& conn) { return get_income_summary(conn, from, to); });
}

// Needs no connection: the category goes straight to get_account_subtypes, and its result is
// returned unchanged.
Result<std::vector<AccountSubtypeOption>> cmd_get_account_subtypes(std::string_view category) {
  return get_account_subtypes(category);
}

}  // namespace tarnwick
