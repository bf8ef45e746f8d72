#include <openssl/evp.h>

#include "base/text.hpp"
#include "commands/encrypted_books.hpp"
#include "commands/key_file_ops.hpp"
#include "commands/master_key_files.hpp"
#include "commands/password_commands.hpp"
#include "commands/password_rule.hpp"
#include "commands/state_frame.hpp"
#include "crypto/constants.hpp"
#include "crypto/key_journal.hpp"
#include "crypto/random.hpp"

namespace tarnwick {
namespace {

// Encrypted books keep the one master key they are keyed from, which only an unlocked
// program holds; a set-up with a new one would lock them away for good. Where unlocking
// cannot work, the refusal says what can.
constexpr const char* ALREADY_SET_UP = "密码已设置，请先解锁再重新设置密码";
constexpr const char* RESET_INSTEAD =
    "密码已设置，但密码文件缺失，无法解锁；请通过安全问题重设密码";
constexpr const char* KEYS_MISSING =
    "数据库已加密，但其密钥文件缺失，无法设置新密码；请从备份恢复数据目录中的密钥文件";

Result<const char*> refusal(const KeyFilePaths& files) {
  if (TRY(key_file_exists(files.master_key)) && TRY(key_file_exists(files.salt))) {
    return ALREADY_SET_UP;
  }
  if (TRY(key_file_exists(files.recovery)) && TRY(key_file_exists(files.security_hash))) {
    return RESET_INSTEAD;
  }
  return KEYS_MISSING;
}

std::string base64(const Bytes& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

// The key files of a set-up: the password files, and the recovery files when a question
// and a non-blank answer are given; the answer is kept trimmed.
Result<std::vector<KeyFileChange>> set_up_files(const Bytes& master_key,
                                                const std::string& password, const Bytes& salt,
                                                const std::optional<std::string>& question,
                                                const std::optional<std::string>& answer) {
  auto files = TRY(password_files(master_key, password, salt));
  if (!question || !answer) return files;
  std::string_view trimmed = trim_unicode_whitespace(*answer);
  if (trimmed.empty()) return files;
  auto recovery = TRY(recovery_files(master_key, trimmed, question));
  files.insert(files.end(), recovery.begin(), recovery.end());
  return files;
}

// A new master key for books that do not exist yet, or the held one for books that do: a
// new one would lock those away for good. Held, the master key is wrapped anew, so the
// database key text, and with it the database, stays as it is.
Result<std::string> set_up(AppState& app, const KeyFilePaths& files, Bytes master_key,
                           const std::string& password, const std::optional<std::string>& question,
                           const std::optional<std::string>& answer) {
  Bytes salt = generate_salt();
  auto changes = TRY(set_up_files(master_key, password, salt, question, answer));
  TRY(commit_key_file_changes(app, files, master_key, changes));
  app.crypto.set_key(std::move(master_key));
  remove_file_quietly(files.attempts);
  return base64(salt);
}

}  // namespace

Result<std::string> cmd_set_password(AppStateLock& state, const std::string& password,
                                     const std::optional<std::string>& security_question,
                                     const std::optional<std::string>& security_answer) {
  auto app = TRY(lock_app_state(state));
  KeyFilePaths files(app->data_dir);
  std::optional<Bytes> master_key;
  if (TRY(encrypted_books_exist(*app))) {
    master_key = app->crypto.held_key_for_set_up();
    if (!master_key) return fail(TRY(refusal(files)));
  }
  TRY(validate_password(password));
  if (!master_key) master_key = random_bytes(KEY_LEN);
  return set_up(*app, files, std::move(*master_key), password, security_question, security_answer);
}

}  // namespace tarnwick
