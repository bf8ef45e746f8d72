#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Why the bytes are not valid UTF-8, or nothing when they are.
std::optional<std::string> utf8_error(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) { return !utf8_error(bytes).has_value(); }

// The bytes as UTF-8 with every invalid sequence replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// The valid UTF-8 text without Unicode white space at either end.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace tarnwick
