/*
 * Plain data records that the ledger code reads from the database and builds into reports. They
 * have no methods, and their defaults are the only values they set. Reports wrap an Account with
 * its signed balance in AccountBalance, and a Transaction carries its entries.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// The engine's records. Members are in their fixed order, which is also the key
// order of each record's JSON form.

struct Account {
  std::int64_t id = 0;
  std::string code;
  std::string name;
  std::string type;
  // Empty for a top-level account; the reports list only accounts where this is empty.
  std::optional<std::int64_t> parent_id;
  bool is_active = true;
  std::string created_at;
};

struct Institution {
  std::int64_t id = 0;
  std::string country;
  std::string name;
  std::optional<std::string> short_name;
  std::string category;
  std::optional<std::string> logo_url;
  bool is_active = true;
  std::int64_t sort_order = 0;
  std::string created_at;
};

struct Entry {
  std::int64_t id = 0;
  std::int64_t transaction_id = 0;
  std::int64_t account_id = 0;
  // Empty when no account row matches account_id.
  std::optional<std::string> account_name;
  double debit_amount = 0.0;
  double credit_amount = 0.0;
  std::optional<std::string> memo;
};

struct Transaction {
  std::int64_t id = 0;
  std::string date;
  std::string memo;
  bool is_voided = false;
  std::optional<std::string> created_at;
  // Filled by a separate entries query after the transaction row is read.
  std::vector<Entry> entries;
};

struct AccountBalance {
  Account account;
  // Signed by the account's type, so a normal balance is positive.
  double balance = 0.0;
};

struct AccountInfo {
  std::int64_t id = 0;
  std::string code;
  std::string name;
  std::string type;
  std::optional<std::int64_t> parent_id;
  double balance = 0.0;
};

struct TrialBalanceRow {
  std::string account_code;
  std::string account_name;
  std::string account_type;
  // Only one of these two carries the amount, on the type's normal side; the other is 0.0, and a
  // contra balance stays negative.
  double debit_balance = 0.0;
  double credit_balance = 0.0;
};

struct BalanceSheet {
  std::string as_of;
  std::vector<AccountBalance> asset_accounts;
  std::vector<AccountBalance> liability_accounts;
  std::vector<AccountBalance> equity_accounts;
  // Totals add only the listed lines, those outside AMOUNT_TOLERANCE of zero.
  double total_assets = 0.0;
  double total_liabilities = 0.0;
  double total_equity = 0.0;
};

struct IncomeSummary {
  std::string from;
  std::string to;
  std::vector<AccountBalance> income_accounts;
  std::vector<AccountBalance> expense_accounts;
  double total_income = 0.0;
  double total_expenses = 0.0;
  double net_income = 0.0;
};

struct Dashboard {
  double total_assets = 0.0;
  double total_liabilities = 0.0;
  double net_worth = 0.0;
  double income_this_month = 0.0;
  double expense_this_month = 0.0;
  std::vector<Transaction> recent_transactions;
  std::int64_t account_count = 0;
};

struct AccountSubtypeOption {
  std::string value;
  std::string display_zh;
  std::string display_en;
};

// One posting line as the page sends it; read only, never written.
struct EntryInput {
  std::int64_t account_id = 0;
  double debit_amount = 0.0;
  double credit_amount = 0.0;
  std::optional<std::string> memo;
};

}  // namespace tarnwick
