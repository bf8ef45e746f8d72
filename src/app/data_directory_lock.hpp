#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace tarnwick {

// Holds the data directory for this process until it ends: two programs over one folder
// would undo each other's key files. An error, the text to stop with, when another
// process holds it or the folder cannot be opened or locked; only a file system that has
// no locks at all is run over without one. When the folder cannot be opened after its
// creation failed, the creation's cause is the one named: the open's follows from it.
Status hold_data_directory(const std::filesystem::path& data_dir, const Status& created);

}  // namespace tarnwick
