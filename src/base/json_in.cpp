/*
 * Turns nlohmann::json values into typed Results, with error texts that describe what was found.
 * describe_json_value renders a value for the messages, invalid_type frames the usual type
 * complaint, and each reader accepts only its kinds.
 */
#include "base/json_in.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "base/json_out.hpp"

namespace tarnwick {

std::string describe_json_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null: return "null";
    // Scalars carry their value in backticks, while arrays and objects are named only by kind.
    case Type::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float: {
      std::string text = "floating point `";
      append_json_float(text, value.get<double>());
      return text + "`";
    }
    // The string is quoted and escaped through json_string, giving string "5".
    case Type::string: return "string " + json_string(value.get_ref<const std::string&>());
    case Type::array: return "sequence";
    case Type::object: return "map";
    // The only other kinds nlohmann::json has are binary and discarded.
    default: return "byte array";
  }
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

Result<std::int64_t> read_json_i64(const nlohmann::json& value) {
  // nlohmann's is_number_integer is also true for unsigned values, so those are excluded here and
  // sent to the range check.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto number = value.get<std::uint64_t>();
    // The parser stores non-negative integers as unsigned: 5 passes, while 9223372036854775808
    // fails with "invalid value: integer `9223372036854775808`, expected i64".
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return fail("invalid value: " + describe_json_value(value) + ", expected i64");
    }
    return static_cast<std::int64_t>(number);
  }
  return fail(invalid_type(value, "i64"));
}

Result<double> read_json_f64(const nlohmann::json& value) {
  if (value.is_number_float()) return value.get<double>();
  // Integers are accepted as f64, so large ones round to the nearest double.
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  return fail(invalid_type(value, "f64"));
}

Result<std::string> read_json_string(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  return fail(invalid_type(value, "a string"));
}

Result<std::optional<std::string>> read_json_optional_string(const nlohmann::json& value) {
  // Null becomes an empty optional; anything else must be a string.
  if (value.is_null()) return std::optional<std::string>();
  return std::optional<std::string>(TRY(read_json_string(value)));
}

}  // namespace tarnwick
