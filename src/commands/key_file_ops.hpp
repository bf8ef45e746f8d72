#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/bytes.hpp"
#include "base/result.hpp"

namespace tarnwick {

// The small file operations of the key-file commands. The readers read a key file's
// content in force, not only the file itself: the journal of a committed change may still
// hold it. Failures carry the file system's own text after the fixed words.
Result<Bytes> read_file_bytes(const std::filesystem::path& path);
// Whether the key file exists in force; "读取文件失败: {}" when that cannot be told.
Result<bool> key_file_exists(const std::filesystem::path& path);
// The whole content in force as UTF-8 text, untrimmed.
Result<std::string> read_file_text(const std::filesystem::path& path);
void remove_file_quietly(const std::filesystem::path& path);
// The failed-unlock count: 0 when there is no count file or it holds no count, since a
// damaged count must not lock the user out; "读取文件失败: {}" when it cannot be read, since
// no guess may pass a count unseen.
Result<std::int32_t> read_failed_attempts(const std::filesystem::path& path);

}  // namespace tarnwick
