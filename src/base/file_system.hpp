#pragma once

#include <filesystem>
#include <optional>

#include "base/result.hpp"

namespace tarnwick {

// Whether the file system has the entry, whatever kind it is. Only "no such file"
// answers false: any other failure is the operating system's cause text, since an entry
// that cannot be looked at may well be there.
Result<bool> entry_exists(const std::filesystem::path& path);

// The folder an environment variable names; a missing, empty or relative value counts
// as unset, as the XDG base-directory rules ask.
std::optional<std::filesystem::path> absolute_folder_from_environment(const char* name);

}  // namespace tarnwick
