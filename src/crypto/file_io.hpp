#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "crypto/bytes.hpp"

namespace tarnwick {

// The whole file. An error is the operating system's cause text.
Result<Bytes> read_whole_file(const std::filesystem::path& path);

// Replaces the file as a whole or not at all: the bytes go to a temporary file in the
// same folder, reach the disk, and only then take the file's name; a crash or a full disk
// leaves the old content, never a cut one. The file ends with mode 0600, since key files
// are only ever the user's own. An error is the operating system's cause text; a failed
// write leaves no temporary file behind.
Status write_file_atomically(const std::filesystem::path& path, const Bytes& bytes);

// The same up to the rename, which survives a crash only with the folder's next sync.
Status replace_file(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace tarnwick
