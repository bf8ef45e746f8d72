/*
 * Reads an environment variable as a folder path and accepts it only when it is absolute.
 */
#include "base/environment.hpp"

#include <cstdlib>

namespace tarnwick {

std::optional<std::filesystem::path> absolute_folder_from_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::filesystem::path path(value);
  // An empty value makes an empty path, which is not absolute, so it also answers nothing.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace tarnwick
