/*
 * Wraps raw POSIX descriptor calls for the crypto file code. Fd owns one descriptor, and read_all
 * and write_all loop over short and interrupted transfers. write_temporary_beside produces a
 * flushed temporary file that the caller then renames or links, and sync_folder makes that name
 * change last through a crash.
 */
#include "crypto/posix_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/os_error.hpp"

namespace tarnwick {

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

// fd_ becomes -1 before the call, so the destructor never closes the same number again, even when
// close fails.
Status Fd::close() {
  // Linux releases the descriptor even when close is interrupted.
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return fail(last_os_error_text());
  return {};
}

Result<Bytes> read_all(int fd) {
  constexpr std::size_t CHUNK = 4096;
  Bytes content;
  for (;;) {
    std::size_t used = content.size();
    content.resize(used + CHUNK);
    // Each round grows the buffer by 4096 and trims it to what arrived: a 5000-byte file reads
    // 4096, then 904, then 0, giving 5000 bytes.
    ssize_t n = ::read(fd, content.data() + used, CHUNK);
    if (n < 0 && errno != EINTR) return fail(last_os_error_text());
    content.resize(used + static_cast<std::size_t>(n < 0 ? 0 : n));
    if (n == 0) return content;
  }
}

Status write_all(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) return fail(last_os_error_text());
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<std::string> write_temporary_beside(const std::filesystem::path& path, const Bytes& bytes) {
  std::string temp_path = path.string() + ".tmp-XXXXXX";
  Fd temp(::mkostemp(temp_path.data(), O_CLOEXEC));
  if (!temp.is_open()) return fail(last_os_error_text());
  auto written = [&]() -> Status {
    TRY(write_all(temp.get(), bytes));
    // The bytes are flushed before closing, so they are on disk before any name points at them.
    if (::fsync(temp.get()) != 0) return fail(last_os_error_text());
    return temp.close();
  }();
  if (!written) {
    ::unlink(temp_path.c_str());
    return fail(written.error());
  }
  return temp_path;
}

Status sync_folder(const std::filesystem::path& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.is_open() || ::fsync(dir.get()) != 0) return fail(last_os_error_text());
  return {};
}

}  // namespace tarnwick
