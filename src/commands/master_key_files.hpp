#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/key_file_paths.hpp"
#include "crypto/bytes.hpp"

namespace tarnwick {

// The database key text of a master key: the hex of its SHA-256.
std::string database_key_text(const Bytes& master_key);

// Wraps the master key under the password with the salt and writes .tnk_master_key,
// .tnk_salt and .tnk_dbkey, in that order.
Status write_master_key_files(const KeyFilePaths& files, const Bytes& master_key,
                              std::string_view password, const Bytes& salt);

// The master key wrapped under the recovery key of the answer.
Result<Bytes> wrap_for_recovery(const Bytes& master_key, std::string_view answer);

}  // namespace tarnwick
