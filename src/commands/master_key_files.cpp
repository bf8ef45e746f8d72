#include "commands/master_key_files.hpp"

#include "commands/key_file_ops.hpp"
#include "crypto/digest.hpp"
#include "crypto/hex.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"
#include "crypto/protected_key_file.hpp"

namespace tarnwick {

std::string database_key_text(const Bytes& master_key) { return to_hex(sha256(master_key)); }

Status write_master_key_files(const KeyFilePaths& files, const Bytes& master_key,
                              std::string_view password, const Bytes& salt) {
  auto blob = TRY(wrap_key(master_key, derive_key(bytes_of(password), salt)));
  TRY(write_file_bytes(files.master_key, blob));
  TRY(write_file_bytes(files.salt, salt));
  TRY(write_key_file(files.dbkey, bytes_of(database_key_text(master_key))));
  return {};
}

Result<Bytes> wrap_for_recovery(const Bytes& master_key, std::string_view answer) {
  return wrap_key(master_key, derive_recovery_key(bytes_of(answer)));
}

}  // namespace tarnwick
