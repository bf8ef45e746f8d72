#pragma once

#include <string>

#include "base/bytes.hpp"

namespace tarnwick {

// Two lower-case hexadecimal digits per byte, in order, with no separators.
std::string to_hex(const Bytes& bytes);
void append_hex(const Bytes& bytes, std::string& text);

}  // namespace tarnwick
