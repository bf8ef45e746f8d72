/*
 * Moves the program between locked and unlocked. Unlocking first waits its turn under the
 * failed-attempt rule, then tries the password and clears the count. For a set-up cut short it
 * also finishes the key files, before the master key is held.
 */
#include "commands/lock_commands.hpp"

#include "commands/encrypted_books.hpp"
#include "commands/key_file_ops.hpp"
#include "commands/key_file_paths.hpp"
#include "commands/master_key_files.hpp"
#include "commands/password_guess.hpp"
#include "commands/state_frame.hpp"
#include "crypto/key_journal.hpp"

namespace tarnwick {

Result<bool> cmd_unlock(AppStateLock& state, const std::string& password) {
  auto app = TRY(lock_app_state(state));
  KeyFilePaths files(app->data_dir);
  TRY(wait_for_password_turn(files));
  // The empty check comes after the wait, so an empty password still waits out any backoff but
  // records no attempt.
  if (password.empty()) return fail("请输入密码");
  auto master_key = TRY(try_password(files, password));
  if (!master_key) return fail("密码错误");
  remove_file_quietly(files.attempts);
  // A set-up cut short before it connected its books is finished here.
  if (!TRY(books_on_file(*app))) {
    TRY(commit_key_file_changes(*app, files, *master_key, {TRY(database_key_file(*master_key))}));
  }
  app->crypto.set_key(std::move(*master_key));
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
  // Setup is judged by the master-key file alone, as it stands in force.
  return key_file_exists(KeyFilePaths(app->data_dir).master_key);
}

}  // namespace tarnwick
