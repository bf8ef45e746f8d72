/*
 * Checks, repairs and trims UTF-8 text byte by byte. valid_sequence_length accepts only
 * well-formed sequences. When it answers 0, invalid_run measures the maximal invalid subpart.
 * utf8_error reports only the first such run, and decode_utf8_lossy replaces each run with one
 * U+FFFD. trim_unicode_whitespace decodes valid sequences with decode_at and drops White_Space
 * code points at both ends.
 */
#include "base/text.hpp"

#include <cstdint>

namespace tarnwick {
namespace {

// Length of the valid UTF-8 sequence at `pos`, or 0 when it is not one.
// Follows the well-formed byte sequences of the Unicode standard (table 3-7).
std::size_t valid_sequence_length(std::string_view s, std::size_t pos) {
  auto byte = [&](std::size_t i) -> unsigned {
    // A position past the end reads as 0x100, which is outside every range, so a cut sequence
    // fails the test instead of reading beyond the input.
    return pos + i < s.size() ? static_cast<unsigned char>(s[pos + i]) : 0x100;
  };
  auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  unsigned b0 = byte(0);
  if (b0 < 0x80) return 1;
  // C0 and C1 would only start overlong two-byte forms.
  if (in(b0, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
  if (in(b0, 0xE0, 0xEF)) {
    // After E0 the second byte must be A0 to BF to rule out overlong forms; after ED it stops at
    // 9F to rule out surrogates.
    unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    return in(byte(1), lo, hi) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
  }
  if (in(b0, 0xF0, 0xF4)) {
    // After F0 the second byte starts at 90 to rule out overlong forms; after F4 it ends at 8F,
    // capping code points at U+10FFFF.
    unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    return in(byte(1), lo, hi) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
  }
  // Continuation bytes 80 to BF, and F5 to FF, never start a sequence.
  return 0;
}

// The maximal invalid subpart at `pos` (at least one byte), and whether it is a valid
// sequence cut short by the end of the input.
struct InvalidRun {
  std::size_t length;
  bool truncated;
};

InvalidRun invalid_run(std::string_view s, std::size_t pos) {
  auto byte = [&](std::size_t i) -> unsigned {
    return pos + i < s.size() ? static_cast<unsigned char>(s[pos + i]) : 0x100;
  };
  auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  unsigned b0 = byte(0);
  std::size_t full = 0;
  unsigned lo = 0x80, hi = 0xBF;
  if (in(b0, 0xC2, 0xDF)) {
    full = 2;
  } else if (in(b0, 0xE0, 0xEF)) {
    full = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (in(b0, 0xF0, 0xF4)) {
    full = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // Bytes that cannot start a sequence are one-byte runs that are never truncated.
    return {1, false};
  }
  // Example: E2 82 at the end of input gives n = 2, reaches the end, and is truncated; E2 41 stops
  // at n = 1 and is invalid.
  std::size_t n = 1;
  if (in(byte(1), lo, hi)) {
    n = 2;
    while (n < full && in(byte(n), 0x80, 0xBF)) ++n;
  }
  // Truncated only when the run touches the end of input, so utf8_error can tell incomplete input
  // from bad input.
  return {n, pos + n == s.size()};
}

bool is_white_space(char32_t c) {
  // These are the code points with the Unicode White_Space property.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// len must come from valid_sequence_length. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t decode_at(std::string_view s, std::size_t pos, std::size_t len) {
  auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[pos + i])); };
  switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

}  // namespace

std::optional<std::string> utf8_error(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t len = valid_sequence_length(bytes, pos);
    if (len == 0) {
      InvalidRun run = invalid_run(bytes, pos);
      // Only the first faulty position is reported, by its byte index.
      if (run.truncated) return "incomplete utf-8 byte sequence from index " + std::to_string(pos);
      return "invalid utf-8 sequence of " + std::to_string(run.length) + " bytes from index " +
             std::to_string(pos);
    }
    pos += len;
  }
  return std::nullopt;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  // The output size is near the input size; each replacement adds up to two bytes per invalid
  // byte.
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t len = valid_sequence_length(bytes, pos);
    if (len == 0) {
      // One U+FFFD stands for the whole invalid run, so E2 82 41 becomes U+FFFD followed by "A".
      out += "\xEF\xBF\xBD";
      pos += invalid_run(bytes, pos).length;
    } else {
      out.append(bytes.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t len = valid_sequence_length(text, begin);
    // An invalid byte stops the trim, so leading garbage and everything after it stays.
    if (len == 0 || !is_white_space(decode_at(text, begin, len))) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last sequence.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t len = valid_sequence_length(text, start);
    // A sequence that does not end exactly at end, such as a broken tail, stops the trim.
    if (len != end - start || !is_white_space(decode_at(text, start, len))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace tarnwick
