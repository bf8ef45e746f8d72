#pragma once

#include <string_view>

#include "base/result.hpp"

namespace tarnwick {

// A password to be set must be a real YYYYMMDD date from 1900 to 2100, not after today
// (today from the clock seam, local time).
Status validate_password(std::string_view password);

}  // namespace tarnwick
