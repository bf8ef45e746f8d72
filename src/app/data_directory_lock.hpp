#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace tarnwick {

// Holds the data directory for this process until it ends: two programs over one folder
// would undo each other's key files. An error, the text to stop with, when another
// process holds it; a folder that cannot be opened is left for what uses it next.
Status hold_data_directory(const std::filesystem::path& data_dir);

}  // namespace tarnwick
