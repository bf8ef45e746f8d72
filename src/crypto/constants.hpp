#pragma once

#include <cstddef>
#include <string_view>

namespace tarnwick {

// Iteration count of every key derivation; fixed, so every stored key blob stays openable.
inline constexpr unsigned PBKDF2_ITERATIONS = 600000;
// Bytes of the master key, of every derived key and of every AES-256 key.
inline constexpr std::size_t KEY_LEN = 32;
// Bytes of the random salt of the password key.
inline constexpr std::size_t SALT_LEN = 16;
// Bytes of the nonce at the start of a key blob, and of its tag at the end.
inline constexpr std::size_t NONCE_LEN = 12;
inline constexpr std::size_t TAG_LEN = 16;

// Its SHA-256 digest salts every recovery key; changing it would orphan every recovery file.
inline constexpr std::string_view RECOVERY_SALT_STRING = "ledger-keyring-restore-pepper-q7x";

}  // namespace tarnwick
