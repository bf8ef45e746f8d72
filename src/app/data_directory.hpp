#pragma once

#include <filesystem>
#include <string>

namespace tarnwick {

// Where the program keeps its files: the local application-data folder
// ($XDG_DATA_HOME, else $HOME/.local/share) joined with the bundle identifier, or "."
// itself when no such folder can be found.
std::filesystem::path data_directory();

// The database file of a data directory, as the path the database engine opens: its own
// bytes, which SQLite takes unchanged even when they are not UTF-8.
std::string database_path(const std::filesystem::path& data_dir);

}  // namespace tarnwick
