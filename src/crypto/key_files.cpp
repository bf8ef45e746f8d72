#include "crypto/key_files.hpp"

#include <charconv>

#include "base/text.hpp"

namespace tarnwick {

std::int32_t parse_failed_attempts(std::string_view file_bytes) {
  if (!is_valid_utf8(file_bytes)) return 0;
  std::string_view text = trim_unicode_whitespace(file_bytes);
  // from_chars takes a "-" but no "+"; a "+" may not be followed by another sign.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return 0;
  }
  std::int32_t count = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return count;
}

std::string database_key_text_in(std::string_view file_bytes) {
  return std::string(trim_unicode_whitespace(decode_utf8_lossy(file_bytes)));
}

}  // namespace tarnwick
