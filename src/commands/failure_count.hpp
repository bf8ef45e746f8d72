#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace tarnwick {

// With this many failures recorded in a count file, nothing more is tried until the
// refusal period after the last one has passed; then one more attempt is.
inline constexpr std::int32_t MAX_FAILED_ATTEMPTS = 5;
inline constexpr std::chrono::seconds REFUSAL_PERIOD{300};

// "尝试次数过多，请在 300 秒后再试".
std::string too_many_attempts();

// Whether the count file's last failure, its modification time, is less than the refusal
// period ago. A time in the future (a clock set back) is moved to now first, so the
// refusal still lifts one period later.
bool refusal_in_force(const std::filesystem::path& count_file);

// One more failure in the count file, written whole; "写入失败: {}" when it cannot be.
Status count_failure(const std::filesystem::path& count_file);

}  // namespace tarnwick
