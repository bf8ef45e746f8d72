#include "commands/lock_commands.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

#include "base/clock.hpp"
#include "base/file_system.hpp"
#include "commands/key_file_ops.hpp"
#include "commands/key_file_paths.hpp"
#include "commands/state_frame.hpp"
#include "crypto/file_io.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"

namespace tarnwick {
namespace {

// Wait before each attempt, by the failed-unlock count minus one; five or more refuse.
constexpr std::array<int, 5> UNLOCK_BACKOFF_SECONDS = {2, 5, 15, 60, 300};
constexpr std::int32_t MAX_FAILED_UNLOCKS = 5;

// A refusal lasts this long after the last failure, which the count file's
// modification time records; then one more attempt is tried.
constexpr std::chrono::seconds REFUSAL_PERIOD{UNLOCK_BACKOFF_SECONDS.back()};

bool refusal_in_force(const std::filesystem::path& attempts) {
  struct stat info;
  if (::stat(attempts.c_str(), &info) != 0) return true;
  auto last_failure = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(info.st_mtim.tv_sec) +
          std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  return clock().now() < last_failure + REFUSAL_PERIOD;
}

Status count_failure(const std::filesystem::path& attempts) {
  std::int32_t count = read_failed_attempts(attempts);
  if (count < std::numeric_limits<std::int32_t>::max()) ++count;
  auto written = write_file_atomically(attempts, bytes_of(std::to_string(count)));
  if (!written) return fail("写入失败: " + written.error());
  return {};
}

}  // namespace

Result<bool> cmd_unlock(AppStateLock& state, const std::string& password) {
  auto app = TRY(lock_app_state(state));
  KeyFilePaths files(app->data_dir);

  std::int32_t failures = read_failed_attempts(files.attempts);
  if (failures > 0) {
    int wait = UNLOCK_BACKOFF_SECONDS[std::min(failures - 1, MAX_FAILED_UNLOCKS - 1)];
    if (failures < MAX_FAILED_UNLOCKS) {
      clock().sleep_for(std::chrono::seconds(wait));
    } else if (refusal_in_force(files.attempts)) {
      return fail("尝试次数过多，请在 " + std::to_string(wait) + " 秒后再试");
    }
  }
  if (password.empty()) return fail("请输入密码");

  auto salt = TRY(read_file_bytes(files.salt));
  auto key = derive_key(bytes_of(password), salt);
  auto blob = TRY(read_file_bytes(files.master_key));
  auto master_key = unwrap_key(blob, key);
  if (!master_key) {
    TRY(count_failure(files.attempts));
    return fail("密码错误");
  }
  app->crypto.set_key(std::move(*master_key));
  remove_file_quietly(files.attempts);
  return true;
}

Result<bool> cmd_lock(AppStateLock& state) {
  auto app = TRY(lock_app_state(state));
  app->crypto.lock();
  return true;
}

Result<bool> cmd_is_unlocked(AppStateLock& state) {
  auto app = TRY(lock_app_state(state));
  return app->crypto.is_unlocked();
}

Result<bool> cmd_has_setup(AppStateLock& state) {
  auto app = TRY(lock_app_state(state));
  return entry_exists(KeyFilePaths(app->data_dir).master_key);
}

}  // namespace tarnwick
