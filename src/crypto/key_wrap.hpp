#pragma once

#include "base/bytes.hpp"
#include "base/result.hpp"

namespace tarnwick {

// A key blob: a fresh NONCE_LEN-byte nonce, the AES-256-GCM ciphertext of the plaintext
// under the key, then the TAG_LEN-byte tag; no associated data.
Result<Bytes> wrap_key(const Bytes& plaintext, const Bytes& key);

// The plaintext of a key blob. A wrong key and a damaged or cut blob answer the same
// text, so a caller cannot tell a wrong password from a broken file.
Result<Bytes> unwrap_key(const Bytes& blob, const Bytes& key);

}  // namespace tarnwick
