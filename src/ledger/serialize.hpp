#pragma once

#include <string>

#include "ledger/records.hpp"

namespace tarnwick {

// Each writer appends the record's compact JSON text to `out`; none can fail.
void serialize_account(std::string& out, const Account& account);
void serialize_institution(std::string& out, const Institution& institution);
void serialize_entry(std::string& out, const Entry& entry);
void serialize_transaction(std::string& out, const Transaction& transaction);
void serialize_account_balance(std::string& out, const AccountBalance& balance);
void serialize_account_info(std::string& out, const AccountInfo& info);
void serialize_trial_balance_row(std::string& out, const TrialBalanceRow& row);
void serialize_account_subtype_option(std::string& out, const AccountSubtypeOption& option);
void serialize_balance_sheet(std::string& out, const BalanceSheet& sheet);
void serialize_income_summary(std::string& out, const IncomeSummary& summary);
void serialize_dashboard(std::string& out, const Dashboard& dashboard);

// A list as a JSON array, each element by `write`.
template <class List, class Writer>
void serialize_list(std::string& out, const List& list, Writer write) {
  out += '[';
  bool first = true;
  for (const auto& element : list) {
    if (!first) out += ',';
    first = false;
    write(out, element);
  }
  out += ']';
}

}  // namespace tarnwick
