#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/sqlite.hpp"

namespace tarnwick {

// Column conversions by the stored value's storage class. Each refuses what its
// target cannot hold, with the database layer's message for the refusal.
Result<std::int64_t> read_integer(const Statement& row, int column);
// An INTEGER within the signed 32-bit range; true when not 0.
Result<bool> read_flag(const Statement& row, int column);
// TEXT holding valid UTF-8 (NULL refused).
Result<std::string> read_text(const Statement& row, int column);
Result<std::optional<std::string>> read_optional_text(const Statement& row, int column);
Result<std::optional<std::int64_t>> read_optional_integer(const Statement& row, int column);
// REAL, or INTEGER converted to the nearest double.
Result<double> read_float(const Statement& row, int column);

}  // namespace tarnwick
