#pragma once

#include <string>
#include <string_view>

#include "base/bytes.hpp"

namespace tarnwick {

// The 32-byte SHA-256 digest.
Bytes sha256(const Bytes& data);
// SHA-256 of the text's bytes as 64 lower-case hexadecimal digits: the stored answer hash.
std::string sha256_hex(std::string_view text);

}  // namespace tarnwick
