/*
 * Converts key data to and from the key file format. Writing protects the data and puts
 * KEY_FILE_HEADER before it. Reading strips that header and unprotects the rest, or hands back a
 * file without the header unchanged as a legacy plain key.
 */
#include "crypto/protected_key_file.hpp"

#include <algorithm>

#include "base/file_system.hpp"
#include "crypto/dpapi.hpp"
#include "crypto/key_journal.hpp"

namespace tarnwick {

Result<Bytes> protected_key_file_bytes(const Bytes& data) {
  Bytes blob = TRY(dpapi_protect(data));
  Bytes file = bytes_of(KEY_FILE_HEADER);
  file.insert(file.end(), blob.begin(), blob.end());
  return file;
}

Status write_key_file(const std::filesystem::path& path, const Bytes& data) {
  Bytes file = TRY(protected_key_file_bytes(data));
  auto written = write_file_atomically(path, file);
  if (!written) return fail("写入密钥文件失败: " + written.error());
  return {};
}

Result<KeyFile> read_key_file(const std::filesystem::path& path) {
  auto file = read_key_file_in_force(path);
  if (!file) return fail("读取密钥文件失败: " + file.error());
  // A file shorter than the header, an empty one included, counts as legacy plain content.
  bool has_header = file->size() >= KEY_FILE_HEADER.size() &&
                    std::equal(KEY_FILE_HEADER.begin(), KEY_FILE_HEADER.end(), file->begin());
  if (!has_header) return KeyFile{std::move(*file), false};
  Bytes blob(file->begin() + KEY_FILE_HEADER.size(), file->end());
  return KeyFile{TRY(dpapi_unprotect(blob)), true};
}

}  // namespace tarnwick
