#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Compact JSON written straight into a buffer, in the exact form the answers use.
void append_json_string(std::string& out, std::string_view text);
void append_json_int(std::string& out, std::int64_t value);
// The shortest number that reads back as the same double; non-finite values as null.
void append_json_float(std::string& out, double value);
void append_json_bool(std::string& out, bool value);
void append_json_optional_string(std::string& out, const std::optional<std::string>& text);
void append_json_optional_int(std::string& out, const std::optional<std::int64_t>& value);

// Writes `"key":` before a member.
void append_json_key(std::string& out, std::string_view key);

// A text as a JSON string value on its own.
std::string json_string(std::string_view text);

}  // namespace tarnwick
