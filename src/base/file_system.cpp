#include "base/file_system.hpp"

#include <sys/stat.h>

#include <cstdlib>

namespace tarnwick {

bool entry_exists(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

std::optional<std::filesystem::path> absolute_folder_from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace tarnwick
