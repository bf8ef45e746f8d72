#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/key_file_paths.hpp"
#include "crypto/bytes.hpp"

namespace tarnwick {

// The database key text of a master key: the hex of its SHA-256.
std::string database_key_text(const Bytes& master_key);

// Wraps the master key under the password with the salt and replaces .tnk_master_key and
// .tnk_salt together.
Status write_password_pair(const KeyFilePaths& files, const Bytes& master_key,
                           std::string_view password, const Bytes& salt);

// Finishes a pair that an earlier write left pending, before the pair is read.
Status finish_password_pair(const KeyFilePaths& files);

// The master key wrapped under the recovery key of the answer.
Result<Bytes> wrap_for_recovery(const Bytes& master_key, std::string_view answer);

}  // namespace tarnwick
