#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "crypto/bytes.hpp"

namespace tarnwick {

// .tnk_master_key and .tnk_salt open the master key only together, so they are replaced
// as a pair: both are written whole under pending names first and take their own names
// only then. After a crash at any point the folder holds the old pair, or the new one in
// full once finish_pending_password_pair has run. Errors are the operating system's causes.
Status replace_password_pair(const std::filesystem::path& data_dir, const Bytes& blob,
                             const Bytes& salt);

// Gives a new pair that was written in full its names, and drops one that was not.
Status finish_pending_password_pair(const std::filesystem::path& data_dir);

}  // namespace tarnwick
