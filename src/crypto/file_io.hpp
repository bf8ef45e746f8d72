#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "base/result.hpp"
#include "crypto/bytes.hpp"

namespace tarnwick {

// The most that is read of a key file, a count or the journal; each is a few hundred bytes.
inline constexpr std::size_t MAX_SMALL_FILE_BYTES = std::size_t{1} << 20;

// The whole of a small regular file, or nothing when there is no such file; any other
// failure is an error, since a file that cannot be read may well be there. Whatever else
// stands at the name is refused at once: a pipe is not waited on, nor a device or a huge
// file read. An error is the operating system's cause text, or "Not a regular file".
Result<std::optional<Bytes>> read_small_file(const std::filesystem::path& path);

// The same, with no such file an error too.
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
