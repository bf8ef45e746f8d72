#pragma once

#include <chrono>

// The bound of every wait on a window or a program under test: it ends a hang and is no
// verdict, so it leaves room for a machine of two busy cores, which may take many times as
// long as an idle one to draw a frame, answer a key or derive a key.
inline constexpr std::chrono::milliseconds HANG_GUARD = std::chrono::minutes(3);
