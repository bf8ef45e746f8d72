#pragma once

#include <string_view>

namespace tarnwick {

// The application's reverse-domain identifier: it names the data directory and the
// folder of the per-user protection key, and it is the application context's identifier.
inline constexpr std::string_view BUNDLE_IDENTIFIER = "com.pellorin.tarnwick";

}  // namespace tarnwick
