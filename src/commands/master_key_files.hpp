#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.hpp"
#include "base/result.hpp"
#include "crypto/key_journal.hpp"

namespace tarnwick {

// The database key text of a master key: the hex of its SHA-256.
std::string database_key_text(const Bytes& master_key);

// .tnk_dbkey for the master key.
Result<KeyFileChange> database_key_file(const Bytes& master_key);

// .tnk_master_key and .tnk_salt: the master key wrapped under the password with the salt;
// then .tnk_dbkey, which goes with them.
Result<std::vector<KeyFileChange>> password_files(const Bytes& master_key,
                                                  std::string_view password, const Bytes& salt);

// .tnk_recovery and .tnk_sqhash for the answer as given, then .tnk_squestion when a
// question is given.
Result<std::vector<KeyFileChange>> recovery_files(const Bytes& master_key, std::string_view answer,
                                                  const std::optional<std::string>& question);

}  // namespace tarnwick
