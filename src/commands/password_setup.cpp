#include <openssl/evp.h>

#include "base/file_system.hpp"
#include "base/text.hpp"
#include "commands/encrypted_books.hpp"
#include "commands/key_file_ops.hpp"
#include "commands/master_key_files.hpp"
#include "commands/password_commands.hpp"
#include "commands/password_rule.hpp"
#include "commands/state_frame.hpp"
#include "crypto/constants.hpp"
#include "crypto/digest.hpp"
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

const char* refusal(const KeyFilePaths& files) {
  if (entry_exists(files.master_key) && entry_exists(files.salt)) return ALREADY_SET_UP;
  if (entry_exists(files.recovery) && entry_exists(files.security_hash)) return RESET_INSTEAD;
  return KEYS_MISSING;
}

std::string base64(const Bytes& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

// The recovery files, when a question and a non-blank answer are given.
Status write_recovery_files(const KeyFilePaths& files, const Bytes& master_key,
                            const std::optional<std::string>& question,
                            const std::optional<std::string>& answer) {
  if (!question || !answer) return {};
  std::string_view trimmed = trim_unicode_whitespace(*answer);
  if (trimmed.empty()) return {};
  auto blob = TRY(wrap_for_recovery(master_key, trimmed));
  TRY(write_file_bytes(files.recovery, blob));
  TRY(write_file_bytes(files.security_question, bytes_of(*question)));
  TRY(write_file_bytes(files.security_hash, bytes_of(sha256_hex(trimmed))));
  return {};
}

// A new master key for books that do not exist yet; the password files of a set-up that
// never finished are replaced with the rest.
Result<std::string> first_set_up(AppState& app, const KeyFilePaths& files,
                                 const std::string& password,
                                 const std::optional<std::string>& question,
                                 const std::optional<std::string>& answer) {
  Bytes master_key = random_bytes(KEY_LEN);
  Bytes salt = random_bytes(SALT_LEN);
  TRY(write_password_pair(files, master_key, password, salt));
  TRY(store_database_key(app, files, master_key));
  TRY(write_recovery_files(files, master_key, question, answer));
  app.crypto.set_key(std::move(master_key));
  remove_file_quietly(files.attempts);
  return base64(salt);
}

// The books stay on the file they are on: the held master key is wrapped anew, so the
// database key text, and with it the database, stays as it is.
Result<std::string> set_up_again(AppState& app, const KeyFilePaths& files, const Bytes& master_key,
                                 const std::string& password,
                                 const std::optional<std::string>& question,
                                 const std::optional<std::string>& answer) {
  Bytes salt = generate_salt();
  TRY(write_password_pair(files, master_key, password, salt));
  TRY(store_database_key(app, files, master_key));
  TRY(write_recovery_files(files, master_key, question, answer));
  remove_file_quietly(files.attempts);
  return base64(salt);
}

}  // namespace

Result<std::string> cmd_set_password(AppStateLock& state, const std::string& password,
                                     const std::optional<std::string>& security_question,
                                     const std::optional<std::string>& security_answer) {
  auto app = TRY(lock_app_state(state));
  KeyFilePaths files(app->data_dir);
  if (TRY(encrypted_books_exist(*app))) {
    std::optional<Bytes> master_key = app->crypto.held_key_for_set_up();
    if (!master_key) return fail(refusal(files));
    TRY(validate_password(password));
    return set_up_again(*app, files, *master_key, password, security_question, security_answer);
  }
  TRY(validate_password(password));
  return first_set_up(*app, files, password, security_question, security_answer);
}

}  // namespace tarnwick
