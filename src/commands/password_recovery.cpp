/*
 * Changes and resets the password. A change proves the current password under the unlock backoff.
 * A reset proves the security answer under its own count, unwraps the master key from the recovery
 * file, and rewrites the password and recovery files in one commit. Either way the same master key
 * is kept, so the books stay readable.
 */
#include "commands/encrypted_books.hpp"
#include "commands/failure_count.hpp"
#include "commands/key_file_ops.hpp"
#include "commands/master_key_files.hpp"
#include "commands/password_commands.hpp"
#include "commands/password_guess.hpp"
#include "commands/password_rule.hpp"
#include "commands/state_frame.hpp"
#include "crypto/digest.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"
#include "crypto/random.hpp"

namespace tarnwick {
namespace {

// The answer as received, not trimmed, against the stored hash, not trimmed either. The
// answer is far easier to guess than the password and opens the books as well, so each is
// recorded and refused as a password is, without the waits.
Status check_answer(const KeyFilePaths& files, const std::string& answer,
                    const std::string& stored_hash) {
  // Recording first means a guess is counted even if the compare fails; the count is removed only
  // on a match.
  TRY(record_attempt(files.answer_attempts));
  if (sha256_hex(answer) != stored_hash) return fail("安全问题答案错误");
  remove_file_quietly(files.answer_attempts);
  return {};
}

}  // namespace

Result<bool> cmd_change_password(AppStateLock& state, const std::string& current_password,
                                 const std::string& new_password) {
  auto app = TRY(lock_app_state(state));
  // The new password is checked before any attempt is recorded, so a bad new password costs no
  // attempt.
  TRY(validate_password(new_password));
  KeyFilePaths files(app->data_dir);
  TRY(wait_for_password_turn(files));
  auto master_key = TRY(try_password(files, current_password));
  if (!master_key) return fail("当前密码错误");
  remove_file_quietly(files.attempts);
  // A fresh salt for each change; the master key itself is unchanged.
  auto changes = TRY(password_files(*master_key, new_password, generate_salt()));
  TRY(commit_key_file_changes(*app, files, *master_key, changes));
  app->crypto.set_key(std::move(*master_key));
  return true;
}

Result<std::string> cmd_get_security_question(AppStateLock& state) {
  auto app = TRY(lock_app_state(state));
  return read_file_text(KeyFilePaths(app->data_dir).security_question);
}

Result<std::string> cmd_forgot_password_verify(AppStateLock& state,
                                               const std::string& security_answer) {
  auto app = TRY(lock_app_state(state));
  KeyFilePaths files(app->data_dir);
  // Refuses before reading anything once the answer count has reached its limit.
  TRY(refuse_while_blocked(files.answer_attempts));
  auto hash = TRY(read_file_text(files.security_hash));
  // An empty hash file means no question was set up, and this is reported before any guess is
  // counted.
  if (hash.empty()) return fail("未设置安全问题");
  TRY(check_answer(files, security_answer, hash));
  // After a correct answer, a missing or unreadable question gives an empty string.
  return read_file_text(files.security_question).value_or("");
}

Result<bool> cmd_forgot_password_reset(AppStateLock& state, const std::string& security_answer,
                                       const std::string& new_password,
                                       const std::optional<std::string>& new_security_question,
                                       const std::optional<std::string>& new_security_answer) {
  auto app = TRY(lock_app_state(state));
  KeyFilePaths files(app->data_dir);
  TRY(refuse_while_blocked(files.answer_attempts));
  TRY(validate_password(new_password));
  auto hash = TRY(read_file_text(files.security_hash));
  TRY(check_answer(files, security_answer, hash));
  auto recovery_key = derive_recovery_key(bytes_of(security_answer));
  auto recovery_blob = TRY(read_file_bytes(files.recovery));
  // A failed unwrap ends the reset as an error before anything is committed.
  auto master_key = TRY(unwrap_key(recovery_blob, recovery_key));

  auto changes = TRY(password_files(master_key, new_password, generate_salt()));
  // Without a new answer, the old answer as received is wrapped again. An absent or empty new
  // question adds no question change, so the question file stays as it is.
  const std::string& answer = new_security_answer ? *new_security_answer : security_answer;
  std::optional<std::string> question;
  if (new_security_question && !new_security_question->empty()) question = new_security_question;
  auto recovery = TRY(recovery_files(master_key, answer, question));
  changes.insert(changes.end(), recovery.begin(), recovery.end());
  TRY(commit_key_file_changes(*app, files, master_key, changes));
  app->crypto.set_key(std::move(master_key));
  // The unlock count is cleared only after the commit, so a reset also lifts a password block.
  remove_file_quietly(files.attempts);
  return true;
}

}  // namespace tarnwick
