/*
 * Turns each command's answer value into its compact JSON text. Booleans become bare true or
 * false, texts go through json_string, and text lists go through list_response. Each record goes
 * through its serialize_* writer, which `written` runs into a fresh string.
 */
#include "commands/answers.hpp"

#include "base/json_out.hpp"

namespace tarnwick {
namespace {

// Runs a writer that appends to a string on an empty one and returns the text, so each record
// encoder below is one line.
template <class Record>
std::string written(const Record& record, void (*write)(std::string&, const Record&)) {
  std::string out;
  write(out, record);
  return out;
}

}  // namespace

std::string encode_bool_response(bool value) { return value ? "true" : "false"; }

std::string encode_text_response(const std::string& text) { return json_string(text); }

std::string encode_text_list_response(const std::vector<std::string>& texts) {
  return list_response(
      [](std::string& out, const std::string& text) { append_json_string(out, text); })(texts);
}

std::string encode_account_response(const Account& account) {
  return written(account, serialize_account);
}

std::string encode_institution_response(const Institution& institution) {
  return written(institution, serialize_institution);
}

std::string encode_transaction_response(const Transaction& transaction) {
  return written(transaction, serialize_transaction);
}

std::string encode_balance_sheet_response(const BalanceSheet& sheet) {
  return written(sheet, serialize_balance_sheet);
}

std::string encode_income_summary_response(const IncomeSummary& summary) {
  return written(summary, serialize_income_summary);
}

std::string encode_dashboard_response(const Dashboard& dashboard) {
  return written(dashboard, serialize_dashboard);
}

}  // namespace tarnwick
