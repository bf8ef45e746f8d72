/*
 * Reads posting lines from JSON, taking each element either as an object keyed by field name or as
 * a four-element array in field order. Elements are read in sequence, and the first faulty one
 * ends the read. Error texts name the missing field, or the length seen against the form expected.
 */
#include "ledger/entry_input.hpp"

#include <optional>

#include <nlohmann/json.hpp>

#include "base/json_in.hpp"

namespace tarnwick {
namespace {

constexpr const char* EXPECTED_ARRAY_FORM = "struct EntryInput with 4 elements";

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

}  // namespace

// Keys other than the four are ignored, and an absent memo stays empty; the three numeric fields
// are required.
Result<EntryInput> read_entry_input_object(const nlohmann::json& object) {
  std::optional<std::int64_t> account_id;
  std::optional<double> debit_amount;
  std::optional<double> credit_amount;
  std::optional<std::string> memo;
  // Members come in ascending byte order of their names, so a wrong kind is
  // reported for the first such member in that order.
  for (const auto& [name, value] : object.items()) {
    if (name == "account_id") {
      account_id = TRY(read_json_i64(value));
    } else if (name == "debit_amount") {
      debit_amount = TRY(read_json_f64(value));
    } else if (name == "credit_amount") {
      credit_amount = TRY(read_json_f64(value));
    } else if (name == "memo") {
      memo = TRY(read_json_optional_string(value));
    }
  }
  // Presence is checked only after the loop, so a member of the wrong kind is reported before any
  // missing field.
  if (!account_id) return fail(missing_field("account_id"));
  if (!debit_amount) return fail(missing_field("debit_amount"));
  if (!credit_amount) return fail(missing_field("credit_amount"));
  return EntryInput{*account_id, *debit_amount, *credit_amount, std::move(memo)};
}

// Each element is read before the length is checked for the next, so [7, 1.5] reads both and then
// fails with "invalid length 2".
Result<EntryInput> read_entry_input_array(const nlohmann::json& array) {
  const std::size_t size = array.size();
  EntryInput input;
  if (size < 1) return fail(invalid_length(0, EXPECTED_ARRAY_FORM));
  input.account_id = TRY(read_json_i64(array[0]));
  if (size < 2) return fail(invalid_length(1, EXPECTED_ARRAY_FORM));
  input.debit_amount = TRY(read_json_f64(array[1]));
  if (size < 3) return fail(invalid_length(2, EXPECTED_ARRAY_FORM));
  input.credit_amount = TRY(read_json_f64(array[2]));
  if (size < 4) return fail(invalid_length(3, EXPECTED_ARRAY_FORM));
  // Unlike the object form, the memo slot must be present.
  input.memo = TRY(read_json_optional_string(array[3]));
  // Extra elements fail only after all four are read: five elements give "invalid length 5".
  if (size > 4) return fail(invalid_length(size, "fewer elements in array"));
  return input;
}

Result<std::vector<EntryInput>> read_entry_inputs(const nlohmann::json& entries) {
  std::vector<EntryInput> inputs;
  inputs.reserve(entries.size());
  for (const auto& element : entries) {
    if (element.is_object()) {
      inputs.push_back(TRY(read_entry_input_object(element)));
    } else if (element.is_array()) {
      inputs.push_back(TRY(read_entry_input_array(element)));
    } else {
      // Any element that is neither an object nor an array fails the whole list here.
      return fail(invalid_type(element, "struct EntryInput"));
    }
  }
  return inputs;
}

}  // namespace tarnwick
