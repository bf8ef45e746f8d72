/*
 * Resolves the data folder from the environment: XDG_DATA_HOME is used as is, HOME gets
 * .local/share appended, and the bundle identifier is joined on; with neither, the current folder.
 */
#include "app/data_directory.hpp"

#include <optional>

#include "base/environment.hpp"
#include "base/identity.hpp"

namespace tarnwick {
namespace {

std::optional<std::filesystem::path> local_data_folder() {
  if (auto data_home = absolute_folder_from_environment("XDG_DATA_HOME")) return data_home;
  if (auto home = absolute_folder_from_environment("HOME")) return *home / ".local" / "share";
  return std::nullopt;
}

}  // namespace

std::filesystem::path data_directory() {
  if (auto folder = local_data_folder()) return *folder / BUNDLE_IDENTIFIER;
  return ".";
}

std::string database_path(const std::filesystem::path& data_dir) {
  return (data_dir / "tarnwick.db").string();
}

}  // namespace tarnwick
