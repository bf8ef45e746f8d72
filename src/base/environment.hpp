#pragma once

#include <filesystem>
#include <optional>

namespace tarnwick {

// The folder an environment variable names; a missing, empty or relative value counts
// as unset, as the XDG base-directory rules ask.
std::optional<std::filesystem::path> absolute_folder_from_environment(const char* name);

}  // namespace tarnwick
