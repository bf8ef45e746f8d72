#include "base/file_system.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "base/os_error.hpp"

namespace tarnwick {

Result<bool> entry_exists(const std::filesystem::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT) return false;
  return fail(last_os_error_text());
}

std::optional<std::filesystem::path> absolute_folder_from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace tarnwick
