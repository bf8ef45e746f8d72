#pragma once

#include "base/bytes.hpp"

namespace tarnwick {

// PBKDF2-HMAC-SHA512 with PBKDF2_ITERATIONS rounds, KEY_LEN bytes. Any secret and any
// salt, empty ones included, give a key.
Bytes derive_key(const Bytes& secret, const Bytes& salt);

// The key that wraps the master key for recovery: the answer's bytes as given, salted
// with the SHA-256 digest of RECOVERY_SALT_STRING.
Bytes derive_recovery_key(const Bytes& answer);

}  // namespace tarnwick
