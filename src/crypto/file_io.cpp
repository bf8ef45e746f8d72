/*
 * Reads small regular files through a checked descriptor, and replaces files by writing a
 * temporary file in the same folder and renaming it; write_file_atomically adds the folder sync to
 * replace_file.
 */
#include "crypto/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "base/os_error.hpp"
#include "crypto/posix_file.hpp"

namespace tarnwick {

Result<std::optional<Bytes>> read_small_file(const std::filesystem::path& path) {
  // O_NONBLOCK keeps open from hanging on a pipe that has no writer; the type checks below then
  // refuse it.
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.is_open()) {
    if (errno == ENOENT) return std::nullopt;
    return fail(last_os_error_text());
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return fail(last_os_error_text());
  if (S_ISDIR(info.st_mode))
    return fail(os_error_text(std::make_error_code(std::errc::is_a_directory)));
  if (!S_ISREG(info.st_mode)) return fail("Not a regular file");
  // The size is checked from fstat before any read, and read_all is also given the limit in case
  // the file grows in between.
  if (static_cast<std::uintmax_t>(info.st_size) > MAX_SMALL_FILE_BYTES) {
    return fail(os_error_text(std::make_error_code(std::errc::file_too_large)));
  }
  return std::optional(TRY(read_all(file.get(), MAX_SMALL_FILE_BYTES)));
}

Result<Bytes> read_whole_file(const std::filesystem::path& path) {
  auto file = TRY(read_small_file(path));
  if (!file) return fail(os_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
  return std::move(*file);
}

Status write_file_atomically(const std::filesystem::path& path, const Bytes& bytes) {
  TRY(replace_file(path, bytes));
  // A bare file name has no parent, so the current folder "." is synced instead.
  return sync_folder(path.has_parent_path() ? path.parent_path() : ".");
}

Status replace_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::string temp_path = TRY(write_temporary_beside(path, bytes));
  // rename swaps the name in one step; its cause text is saved before unlink can change errno, and
  // the temporary file is removed so none is left behind.
  if (std::rename(temp_path.c_str(), path.c_str()) != 0) {
    std::string cause = last_os_error_text();
    ::unlink(temp_path.c_str());
    return fail(cause);
  }
  return {};
}

}  // namespace tarnwick
