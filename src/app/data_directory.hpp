#pragma once

#include <filesystem>

namespace tarnwick {

// Where the program keeps its files: the local application-data folder
// ($XDG_DATA_HOME, else $HOME/.local/share) joined with the bundle identifier, or "."
// itself when no such folder can be found.
std::filesystem::path data_directory();

}  // namespace tarnwick
