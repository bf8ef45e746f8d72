#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/result.hpp"
#include "crypto/bytes.hpp"

namespace tarnwick {

// The small file operations of the key-file commands. Failures carry the file
// system's own text after the fixed words.
Result<Bytes> read_file_bytes(const std::filesystem::path& path);
// The whole file as UTF-8 text, untrimmed.
Result<std::string> read_file_text(const std::filesystem::path& path);
// Replaces the file as a whole; a failure leaves its earlier content.
Status write_file_bytes(const std::filesystem::path& path, const Bytes& bytes);
void remove_file_quietly(const std::filesystem::path& path);
// The failed-unlock count; 0 whenever it cannot be read.
std::int32_t read_failed_attempts(const std::filesystem::path& path);

}  // namespace tarnwick
