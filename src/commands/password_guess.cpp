/*
 * Enforces the failed-unlock backoff and tries a password against the stored key pair. The count
 * is read before the wait, and each try is recorded before the key is unwrapped.
 */
#include "commands/password_guess.hpp"

#include <array>
#include <chrono>

#include "base/clock.hpp"
#include "commands/failure_count.hpp"
#include "commands/key_file_ops.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"

namespace tarnwick {
namespace {

// Wait before each attempt, by the failed-unlock count minus one; five or more refuse.
constexpr std::array<int, 5> UNLOCK_BACKOFF_SECONDS = {2, 5, 15, 60, 300};
// These asserts tie the table's length to the limit and its last wait to the refusal period, so
// changing one without the other fails to compile.
static_assert(UNLOCK_BACKOFF_SECONDS.size() == MAX_FAILED_ATTEMPTS);
static_assert(UNLOCK_BACKOFF_SECONDS.back() == REFUSAL_PERIOD.count());

}  // namespace

Status wait_for_password_turn(const KeyFilePaths& files) {
  std::int32_t failures = TRY(read_failed_attempts(files.attempts));
  if (failures <= 0) return {};
  if (failures >= MAX_FAILED_ATTEMPTS) return refuse_while_blocked(files.attempts);
  // For example, a count of 3 gives index 2, a wait of 15 seconds.
  clock().sleep_for(std::chrono::seconds(UNLOCK_BACKOFF_SECONDS[failures - 1]));
  return {};
}

Result<std::optional<Bytes>> try_password(const KeyFilePaths& files, const std::string& password) {
  auto salt = TRY(read_file_bytes(files.salt));
  auto blob = TRY(read_file_bytes(files.master_key));
  TRY(record_attempt(files.attempts));
  // A failed unwrap is taken as a wrong password and yields no key rather than an error.
  auto master_key = unwrap_key(blob, derive_key(bytes_of(password), salt));
  if (!master_key) return std::nullopt;
  return std::optional<Bytes>(std::move(*master_key));
}

}  // namespace tarnwick
