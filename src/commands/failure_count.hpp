#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "base/result.hpp"

namespace tarnwick {

// With this many failures recorded in a count file, nothing more is tried until the
// refusal period after the last one has passed; then one more attempt is.
inline constexpr std::int32_t MAX_FAILED_ATTEMPTS = 5;
inline constexpr std::chrono::seconds REFUSAL_PERIOD{300};

// Refuses with "尝试次数过多，请在 300 秒后再试" while the count file holds MAX_FAILED_ATTEMPTS or
// more and its last failure, its modification time, is less than the refusal period ago. A time in
// the future (a clock set back) is moved to now first, so the refusal still lifts one period later.
// The count's read error, or "读取文件失败: {path}: {cause}" when that time cannot be read:
// either refuses, since five failures may stand.
Status refuse_while_blocked(const std::filesystem::path& count_file);

// Records an attempt in the count file as one more failure before it is judged, so that
// no guess is judged whose failure could not be recorded; a right one clears the file.
// "写入失败: {}" when it cannot be written.
Status record_attempt(const std::filesystem::path& count_file);

}  // namespace tarnwick
