#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/result.hpp"

namespace tarnwick {

// The JSON reader's complaints: "invalid type: {found}, expected {wanted}" and
// "invalid value: {found}, expected {wanted}", the value found described as
// integer `5`, floating point `5.0`, string "5", boolean `true`, null, sequence or map.
std::string describe_json_value(const nlohmann::json& value);
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

// Value readers by kind. An integer must be written without fraction or exponent.
Result<std::int64_t> read_json_i64(const nlohmann::json& value);
Result<double> read_json_f64(const nlohmann::json& value);
Result<std::string> read_json_string(const nlohmann::json& value);
// JSON null reads as nothing.
Result<std::optional<std::string>> read_json_optional_string(const nlohmann::json& value);

}  // namespace tarnwick
