#pragma once

#include <filesystem>
#include <string_view>

#include "base/bytes.hpp"
#include "base/result.hpp"

namespace tarnwick {

// A protected key file is this header, then the protection blob to the end of the file.
// Any other file is a legacy plain key file and is its own content.
inline constexpr std::string_view KEY_FILE_HEADER = "TNKDPAPI1";

struct KeyFile {
  Bytes content;
  bool is_protected;  // false for a legacy plain key file
};

// The file's bytes for the data: the header, then the data protected.
Result<Bytes> protected_key_file_bytes(const Bytes& data);
// Protects the data and replaces the file with header and blob.
Status write_key_file(const std::filesystem::path& path, const Bytes& data);
// The content in force, unprotected when the file carries the header; never trimmed or
// checked.
Result<KeyFile> read_key_file(const std::filesystem::path& path);

}  // namespace tarnwick
