/*
 * Builds the key-file changes that a set-up, a password change or a reset commits, each pairing a
 * file name with its bytes. The database key file is derived from the master key alone, so it
 * stays the same however often that key is re-wrapped.
 */
#include "commands/master_key_files.hpp"

#include "crypto/digest.hpp"
#include "crypto/hex.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_files.hpp"
#include "crypto/key_wrap.hpp"
#include "crypto/protected_key_file.hpp"

namespace tarnwick {

std::string database_key_text(const Bytes& master_key) { return to_hex(sha256(master_key)); }

Result<KeyFileChange> database_key_file(const Bytes& master_key) {
  return KeyFileChange{std::string(DB_KEY_FILE),
                       TRY(protected_key_file_bytes(bytes_of(database_key_text(master_key))))};
}

Result<std::vector<KeyFileChange>> password_files(const Bytes& master_key,
                                                  std::string_view password, const Bytes& salt) {
  // The wrapping key is derived from the password and this salt, so the salt file written beside
  // it must hold the same salt for unlocking to work.
  auto blob = TRY(wrap_key(master_key, derive_key(bytes_of(password), salt)));
  std::vector<KeyFileChange> files;
  files.push_back({std::string(MASTER_KEY_FILE), std::move(blob)});
  files.push_back({std::string(SALT_FILE), salt});
  files.push_back(TRY(database_key_file(master_key)));
  return files;
}

Result<std::vector<KeyFileChange>> recovery_files(const Bytes& master_key, std::string_view answer,
                                                  const std::optional<std::string>& question) {
  auto blob = TRY(wrap_key(master_key, derive_recovery_key(bytes_of(answer))));
  std::vector<KeyFileChange> files;
  files.push_back({std::string(RECOVERY_FILE), std::move(blob)});
  // Only the SHA-256 hex of the answer is stored; check_answer compares a given answer's hash
  // against it.
  files.push_back({std::string(ANSWER_HASH_FILE), bytes_of(sha256_hex(answer))});
  if (question) files.push_back({std::string(SECURITY_QUESTION_FILE), bytes_of(*question)});
  return files;
}

}  // namespace tarnwick
