#include <openssl/evp.h>

#include "app/data_directory.hpp"
#include "base/file_system.hpp"
#include "base/text.hpp"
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

// A set-up over an existing password needs the master key it protects, which only an
// unlocked program holds; anything else would lock the books away for good.
constexpr const char* ALREADY_SET_UP = "密码已设置，请先解锁再重新设置密码";
// Books encrypted under a key that no key file holds any more cannot take a new master
// key; keys written for them would make every later start fail instead.
constexpr const char* KEYS_MISSING = "数据库已加密，但其密钥文件缺失，无法设置新密码";

bool holds_foreign_encrypted_books(const AppState& app) {
  std::string db_path = database_path(app.data_dir);
  return entry_exists(db_path) && !is_plaintext_database(db_path);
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

// Moves the books onto the encrypted file keyed from the new master key.
Status connect_encrypted_file(AppState& app, const std::string& key_text) {
  std::string db_path = database_path(app.data_dir);
  if (entry_exists(db_path) && is_plaintext_database(db_path)) {
    TRY(migrate_to_encrypted(db_path, key_text));
  }
  auto opened = open_encrypted(db_path, key_text);
  if (!opened) return fail("创建加密数据库失败: " + opened.error());
  auto fresh = opened->conn.lock();
  if (!fresh) return fail("数据库互斥锁异常");
  Connection connection = std::move(**fresh);
  auto current = TRY(lock_database(app.db));
  *current = std::move(connection);
  return {};
}

Result<std::string> first_set_up(AppState& app, const KeyFilePaths& files,
                                 const std::string& password,
                                 const std::optional<std::string>& question,
                                 const std::optional<std::string>& answer) {
  Bytes master_key = random_bytes(KEY_LEN);
  Bytes salt = random_bytes(SALT_LEN);
  TRY(write_master_key_files(files, master_key, password, salt));
  TRY(connect_encrypted_file(app, database_key_text(master_key)));
  TRY(write_recovery_files(files, master_key, question, answer));
  app.crypto.set_key(std::move(master_key));
  remove_file_quietly(files.attempts);
  return base64(salt);
}

// The books stay on the file they are on: the held master key is wrapped anew, so the
// database key text, and with it the database, stays as it is.
Result<std::string> set_up_again(const KeyFilePaths& files, const Bytes& master_key,
                                 const std::string& password,
                                 const std::optional<std::string>& question,
                                 const std::optional<std::string>& answer) {
  Bytes salt = generate_salt();
  TRY(write_master_key_files(files, master_key, password, salt));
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
  // Either file means the books may be keyed from a master key already.
  if (entry_exists(files.master_key) || entry_exists(files.dbkey)) {
    std::optional<Bytes> master_key = app->crypto.held_key_for_set_up();
    if (!master_key) return fail(ALREADY_SET_UP);
    TRY(validate_password(password));
    return set_up_again(files, *master_key, password, security_question, security_answer);
  }
  TRY(validate_password(password));
  if (holds_foreign_encrypted_books(*app)) return fail(KEYS_MISSING);
  return first_set_up(*app, files, password, security_question, security_answer);
}

}  // namespace tarnwick
