#include "app/data_directory.hpp"

#include <cstdlib>
#include <optional>

#include "base/identity.hpp"

namespace tarnwick {
namespace {

// Only absolute values count; a relative or empty one is treated as unset.
std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> local_data_folder() {
  if (auto data_home = absolute_env("XDG_DATA_HOME")) return data_home;
  if (auto home = absolute_env("HOME")) return *home / ".local" / "share";
  return std::nullopt;
}

}  // namespace

std::filesystem::path data_directory() {
  if (auto folder = local_data_folder()) return *folder / BUNDLE_IDENTIFIER;
  return ".";
}

}  // namespace tarnwick
