#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/bytes.hpp"
#include "base/result.hpp"

// The file primitives of the program: lookups, bounded reads, whole and atomic writes,
// folder syncs and creation. Errors are the operating system's cause texts.
namespace tarnwick {

// Whether the file system has the entry, whatever kind it is. Only "no such file"
// answers false: any other failure is the operating system's cause text, since an entry
// that cannot be looked at may well be there.
Result<bool> entry_exists(const std::filesystem::path& path);

// A file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd();

  bool is_open() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Closing reports the late write errors of some file systems.
  Status close();

 private:
  int fd_;
};

// Everything from the current position to the end, read straight into cleansed memory;
// "File too large" when there is more than max_bytes.
Result<Bytes> read_all(int fd, std::size_t max_bytes);
Status write_all(int fd, const Bytes& bytes);
// Writes the bytes into a fresh temporary file beside `path` (mode 0600, created
// exclusively) and flushes it to disk. The caller gives it its final name or removes it.
Result<std::string> write_temporary_beside(const std::filesystem::path& path, const Bytes& bytes);
// Removes what write_temporary_beside left of the named files in the folder when a crash
// came before the rename: exactly "<name>.tmp-" and six letters or digits, nothing else.
// A folder that cannot be listed is left as it is.
void remove_leftover_temporaries(const std::filesystem::path& folder,
                                 std::span<const std::string_view> names);
// Makes a rename or link in the folder survive a crash.
Status sync_folder(const std::filesystem::path& folder);
// Creates the folder with the mode, and any missing parent with parent_mode; each new one
// is synced into its own parent, so that a crash keeps what is later put inside. A folder
// that is there already, or a link to one, is left as it is; anything else in the way is
// refused with "Not a directory".
Status create_folder(const std::filesystem::path& folder, mode_t mode, mode_t parent_mode);

// The most that is read of a key file, a count or the journal; each is a few hundred bytes.
inline constexpr std::size_t MAX_SMALL_FILE_BYTES = std::size_t{1} << 20;

// A regular file opened for reading, with its size when it was opened.
struct OpenFile {
  Fd fd;
  std::uintmax_t size;
};

// The regular file at the name, opened for reading, or nothing when there is no such
// file; any other failure is an error, since a file that cannot be opened may well be
// there. Whatever else stands at the name is refused at once, so that no pipe or device
// is waited on. An error is the operating system's cause text, or "Not a regular file".
Result<std::optional<OpenFile>> open_regular_file(const std::filesystem::path& path);

// The whole of a small regular file, or nothing when there is no such file, with the
// errors of open_regular_file; a huge file is refused before it is read.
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
