/*
 * Formats bytes as lower-case hexadecimal, two digits per byte.
 */
#include "crypto/hex.hpp"

namespace tarnwick {

std::string to_hex(const Bytes& bytes) {
  std::string text;
  // Two characters per byte, so reserving twice the size avoids regrowth.
  text.reserve(bytes.size() * 2);
  append_hex(bytes, text);
  return text;
}

void append_hex(const Bytes& bytes, std::string& text) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  // The high nibble comes first: 0xA5 gives "a5".
  for (std::uint8_t byte : bytes) {
    text += DIGITS[byte >> 4];
    text += DIGITS[byte & 0x0F];
  }
}

}  // namespace tarnwick
