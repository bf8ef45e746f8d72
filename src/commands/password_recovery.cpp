#include "commands/encrypted_books.hpp"
#include "commands/failure_count.hpp"
#include "commands/key_file_ops.hpp"
#include "commands/master_key_files.hpp"
#include "commands/password_commands.hpp"
#include "commands/password_rule.hpp"
#include "commands/state_frame.hpp"
#include "crypto/digest.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"
#include "crypto/random.hpp"

namespace tarnwick {
namespace {

// The answer is far easier to guess than the password and opens the books as well, so
// wrong answers are counted and refused as wrong passwords are, without the waits.
Status refuse_while_answers_are_blocked(const KeyFilePaths& files) {
  if (read_failed_attempts(files.answer_attempts) >= MAX_FAILED_ATTEMPTS &&
      refusal_in_force(files.answer_attempts)) {
    return fail(too_many_attempts());
  }
  return {};
}

// The answer as received, not trimmed, against the stored hash, not trimmed either.
Status check_answer(const KeyFilePaths& files, const std::string& answer,
                    const std::string& stored_hash) {
  if (sha256_hex(answer) == stored_hash) return {};
  TRY(count_failure(files.answer_attempts));
  return fail("安全问题答案错误");
}

}  // namespace

Result<bool> cmd_change_password(AppStateLock& state, const std::string& current_password,
                                 const std::string& new_password) {
  auto app = TRY(lock_app_state(state));
  TRY(validate_password(new_password));
  KeyFilePaths files(app->data_dir);
  TRY(finish_password_pair(files));
  auto salt = TRY(read_file_bytes(files.salt));
  auto current_key = derive_key(bytes_of(current_password), salt);
  auto blob = TRY(read_file_bytes(files.master_key));
  auto master_key = unwrap_key(blob, current_key);
  if (!master_key) return fail("当前密码错误");
  TRY(write_password_pair(files, *master_key, new_password, generate_salt()));
  TRY(store_database_key(*app, files, *master_key));
  app->crypto.set_key(std::move(*master_key));
  remove_file_quietly(files.attempts);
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
  TRY(refuse_while_answers_are_blocked(files));
  auto hash = TRY(read_file_text(files.security_hash));
  if (hash.empty()) return fail("未设置安全问题");
  TRY(check_answer(files, security_answer, hash));
  return read_file_text(files.security_question).value_or("");
}

Result<bool> cmd_forgot_password_reset(AppStateLock& state, const std::string& security_answer,
                                       const std::string& new_password,
                                       const std::optional<std::string>& new_security_question,
                                       const std::optional<std::string>& new_security_answer) {
  auto app = TRY(lock_app_state(state));
  KeyFilePaths files(app->data_dir);
  TRY(refuse_while_answers_are_blocked(files));
  TRY(validate_password(new_password));
  auto hash = TRY(read_file_text(files.security_hash));
  TRY(check_answer(files, security_answer, hash));
  auto recovery_key = derive_recovery_key(bytes_of(security_answer));
  auto recovery_blob = TRY(read_file_bytes(files.recovery));
  auto master_key = TRY(unwrap_key(recovery_blob, recovery_key));
  TRY(write_password_pair(files, master_key, new_password, generate_salt()));
  TRY(store_database_key(*app, files, master_key));

  const std::string& answer = new_security_answer ? *new_security_answer : security_answer;
  auto new_recovery_blob = TRY(wrap_for_recovery(master_key, answer));
  TRY(write_file_bytes(files.recovery, new_recovery_blob));
  TRY(write_file_bytes(files.security_hash, bytes_of(sha256_hex(answer))));
  if (new_security_question && !new_security_question->empty()) {
    TRY(write_file_bytes(files.security_question, bytes_of(*new_security_question)));
  }
  app->crypto.set_key(std::move(master_key));
  remove_file_quietly(files.attempts);
  remove_file_quietly(files.answer_attempts);
  return true;
}

}  // namespace tarnwick
