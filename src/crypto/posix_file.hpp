#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "crypto/bytes.hpp"

namespace tarnwick {

// A file descriptor that closes itself. Errors below are the operating system's cause texts.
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

}  // namespace tarnwick
