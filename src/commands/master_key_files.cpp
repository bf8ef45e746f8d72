#include "commands/master_key_files.hpp"

#include "crypto/digest.hpp"
#include "crypto/hex.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"
#include "crypto/password_pair.hpp"

namespace tarnwick {

std::string database_key_text(const Bytes& master_key) { return to_hex(sha256(master_key)); }

Status write_password_pair(const KeyFilePaths& files, const Bytes& master_key,
                           std::string_view password, const Bytes& salt) {
  auto blob = TRY(wrap_key(master_key, derive_key(bytes_of(password), salt)));
  auto written = replace_password_pair(files.data_dir, blob, salt);
  if (!written) return fail("写入文件失败: " + written.error());
  return {};
}

Status finish_password_pair(const KeyFilePaths& files) {
  auto finished = finish_pending_password_pair(files.data_dir);
  if (!finished) return fail("写入文件失败: " + finished.error());
  return {};
}

Result<Bytes> wrap_for_recovery(const Bytes& master_key, std::string_view answer) {
  return wrap_key(master_key, derive_recovery_key(bytes_of(answer)));
}

}  // namespace tarnwick
