/*
 * Reads a call's arguments from its JSON object by key. `find` locates the value, and
 * `find_required` turns its absence into a rejection. Each typed reader hands the value to a JSON
 * reader, and `explain` puts the key and command in front of any complaint.
 */
#include "commands/arguments.hpp"

#include <nlohmann/json.hpp>
#include <variant>

#include "base/json_in.hpp"
#include "ledger/entry_input.hpp"

namespace tarnwick {

std::string Arguments::reject(std::string_view key, std::string_view cause) const {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
         "`: " + std::string(cause);
}

Result<const nlohmann::json*> Arguments::find(std::string_view key) const {
  const auto* value = std::get_if<nlohmann::json>(&args_);
  // A raw byte body has no keys, so every read of it fails, optional keys included.
  if (value == nullptr) {
    return fail(reject(key, "command " + std::string(command_) + " expected a value for key " +
                                std::string(key) + " but the IPC call used a bytes payload"));
  }
  // A value that is not an object, such as an array, answers every key as absent instead of
  // failing. Optional readers then yield nothing, and required ones report the key missing.
  if (!value->is_object()) return nullptr;
  auto found = value->find(std::string(key));
  return found == value->end() ? nullptr : &*found;
}

Result<const nlohmann::json*> Arguments::find_required(std::string_view key) const {
  const nlohmann::json* value = TRY(find(key));
  if (value == nullptr) {
    return fail(reject(
        key, "command " + std::string(command_) + " missing required key " + std::string(key)));
  }
  return value;
}

Result<std::string> Arguments::text(std::string_view key) const {
  const nlohmann::json* value = TRY(find_required(key));
  return explain(key, read_json_string(*value));
}

Result<std::optional<std::string>> Arguments::optional_text(std::string_view key) const {
  const nlohmann::json* value = TRY(find(key));
  if (value == nullptr) return std::optional<std::string>();
  return explain(key, read_json_optional_string(*value));
}

Result<std::int64_t> Arguments::integer(std::string_view key) const {
  const nlohmann::json* value = TRY(find_required(key));
  return explain(key, read_json_i64(*value));
}

Result<std::optional<std::int64_t>> Arguments::optional_integer(std::string_view key) const {
  const nlohmann::json* value = TRY(find(key));
  // An explicit JSON null counts as absent here, while optional_text leaves null to
  // read_json_optional_string.
  if (value == nullptr || value->is_null()) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(TRY(explain(key, read_json_i64(*value))));
}

Result<std::vector<EntryInput>> Arguments::entries(std::string_view key) const {
  const nlohmann::json* value = TRY(find_required(key));
  // The array check comes first, so a non-array is rejected by its type before read_entry_inputs
  // sees it.
  if (!value->is_array()) return fail(reject(key, invalid_type(*value, "a sequence")));
  return explain(key, read_entry_inputs(*value));
}

}  // namespace tarnwick
