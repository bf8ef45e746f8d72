#include "commands/lock_commands.hpp"

#include <array>
#include <chrono>

#include "base/clock.hpp"
#include "base/file_system.hpp"
#include "commands/encrypted_books.hpp"
#include "commands/failure_count.hpp"
#include "commands/key_file_ops.hpp"
#include "commands/key_file_paths.hpp"
#include "commands/master_key_files.hpp"
#include "commands/state_frame.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"

namespace tarnwick {
namespace {

// Wait before each attempt, by the failed-unlock count minus one; five or more refuse.
constexpr std::array<int, 5> UNLOCK_BACKOFF_SECONDS = {2, 5, 15, 60, 300};
static_assert(UNLOCK_BACKOFF_SECONDS.size() == MAX_FAILED_ATTEMPTS);
static_assert(UNLOCK_BACKOFF_SECONDS.back() == REFUSAL_PERIOD.count());

}  // namespace

Result<bool> cmd_unlock(AppStateLock& state, const std::string& password) {
  auto app = TRY(lock_app_state(state));
  KeyFilePaths files(app->data_dir);

  std::int32_t failures = read_failed_attempts(files.attempts);
  if (failures > 0) {
    if (failures < MAX_FAILED_ATTEMPTS) {
      clock().sleep_for(std::chrono::seconds(UNLOCK_BACKOFF_SECONDS[failures - 1]));
    } else if (refusal_in_force(files.attempts)) {
      return fail(too_many_attempts());
    }
  }
  if (password.empty()) return fail("请输入密码");

  TRY(finish_password_pair(files));
  auto salt = TRY(read_file_bytes(files.salt));
  auto key = derive_key(bytes_of(password), salt);
  auto blob = TRY(read_file_bytes(files.master_key));
  auto master_key = unwrap_key(blob, key);
  if (!master_key) {
    TRY(count_failure(files.attempts));
    return fail("密码错误");
  }
  // A set-up cut short before it connected its books is finished here.
  if (!TRY(books_on_file(*app))) TRY(store_database_key(*app, files, *master_key));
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
