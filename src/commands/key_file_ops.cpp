/*
 * Wraps the key-file readers with fixed error words for the commands. Byte and existence reads go
 * through the in-force readers, text is also checked as UTF-8, and the failure count comes from a
 * direct small-file read.
 */
#include "commands/key_file_ops.hpp"

#include <unistd.h>

#include <string_view>

#include "base/file_system.hpp"
#include "base/text.hpp"
#include "crypto/key_files.hpp"
#include "crypto/key_journal.hpp"

namespace tarnwick {

Result<Bytes> read_file_bytes(const std::filesystem::path& path) {
  auto bytes = read_key_file_in_force(path);
  if (!bytes) return fail("读取文件失败: " + bytes.error());
  return bytes;
}

Result<bool> key_file_exists(const std::filesystem::path& path) {
  auto exists = key_file_exists_in_force(path);
  if (!exists) return fail("读取文件失败: " + exists.error());
  return exists;
}

Result<std::string> read_file_text(const std::filesystem::path& path) {
  auto bytes = read_key_file_in_force(path);
  if (!bytes) return fail("读取文件失败");
  std::string_view text = text_of(*bytes);
  if (auto error = utf8_error(text)) return fail("UTF-8 解码失败: " + *error);
  return std::string(text);
}

// The unlink result is ignored, so a missing file or a failed removal is never reported.
void remove_file_quietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

Result<std::int32_t> read_failed_attempts(const std::filesystem::path& path) {
  auto bytes = read_small_file(path);
  if (!bytes) return fail("读取文件失败: " + bytes.error());
  // An empty inner optional means there is no count file, which counts as 0.
  return *bytes ? parse_failed_attempts(text_of(**bytes)) : 0;
}

}  // namespace tarnwick
