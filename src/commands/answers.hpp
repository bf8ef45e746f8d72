#pragma once

#include <string>
#include <vector>

#include "ledger/records.hpp"
#include "ledger/serialize.hpp"

namespace tarnwick {

// The compact JSON text of each answer type of the command table.
std::string encode_bool_response(bool value);
std::string encode_text_response(const std::string& text);
std::string encode_text_list_response(const std::vector<std::string>& texts);
std::string encode_account_response(const Account& account);
std::string encode_institution_response(const Institution& institution);
std::string encode_transaction_response(const Transaction& transaction);
std::string encode_balance_sheet_response(const BalanceSheet& sheet);
std::string encode_income_summary_response(const IncomeSummary& summary);
std::string encode_dashboard_response(const Dashboard& dashboard);

// A writer of lists whose elements `write_element` writes.
template <class ElementWriter>
auto list_response(ElementWriter write_element) {
  return [write_element](const auto& list) {
    std::string out;
    serialize_list(out, list, write_element);
    return out;
  };
}

}  // namespace tarnwick
