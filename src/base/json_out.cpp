/*
 * Writes compact JSON by appending to a caller's string, one value at a time. Strings are first
 * made valid UTF-8 and then escaped, floats are kept looking like floats, and the optional writers
 * put null for an absent value.
 */
#include "base/json_out.hpp"

#include <charconv>
#include <cmath>

#include "base/text.hpp"

namespace tarnwick {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  // An error text may carry a path's own bytes; JSON carries only UTF-8.
  if (!is_valid_utf8(text)) return append_json_string(out, decode_utf8_lossy(text));
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += HEX[(c >> 4) & 0xF];
          out += HEX[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void append_json_int(std::string& out, std::int64_t value) { out += std::to_string(value); }

void append_json_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  // to_chars with no format gives the shortest round-trip form; 32 bytes hold any double.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view digits(buffer, end - buffer);
  out += digits;
  // Keep floats visibly floats: 10 is written 10.0, -0 as -0.0.
  if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void append_json_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

// An empty optional is written as JSON null, and a present one as an escaped string.
void append_json_optional_string(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    append_json_string(out, *text);
  } else {
    out += "null";
  }
}

void append_json_optional_int(std::string& out, const std::optional<std::int64_t>& value) {
  if (value) {
    append_json_int(out, *value);
  } else {
    out += "null";
  }
}

// The key goes through the same escaping as any string value.
void append_json_key(std::string& out, std::string_view key) {
  append_json_string(out, key);
  out += ':';
}

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

}  // namespace tarnwick
