#pragma once

#include <filesystem>
#include <optional>

namespace tarnwick {

// Whether the file system answers for the entry at all, whatever kind it is; every
// failure (no such entry, no access) answers false.
bool entry_exists(const std::filesystem::path& path);

// The folder an environment variable names; a missing, empty or relative value counts
// as unset, as the XDG base-directory rules ask.
std::optional<std::filesystem::path> absolute_folder_from_environment(const char* name);

}  // namespace tarnwick
