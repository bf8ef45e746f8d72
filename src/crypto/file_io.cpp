#include "crypto/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "base/os_error.hpp"
#include "crypto/posix_file.hpp"

namespace tarnwick {

Result<Bytes> read_whole_file(const std::filesystem::path& path) {
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.is_open()) return fail(last_os_error_text());
  return read_all(file.get());
}

Status write_file_atomically(const std::filesystem::path& path, const Bytes& bytes) {
  TRY(replace_file(path, bytes));
  return sync_folder(path.has_parent_path() ? path.parent_path() : ".");
}

Status replace_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::string temp_path = TRY(write_temporary_beside(path, bytes));
  if (std::rename(temp_path.c_str(), path.c_str()) != 0) {
    std::string cause = last_os_error_text();
    ::unlink(temp_path.c_str());
    return fail(cause);
  }
  return {};
}

}  // namespace tarnwick
