#pragma once

#include <filesystem>

#include "base/bytes.hpp"
#include "base/result.hpp"

namespace tarnwick {

// The user's own protection key: KEY_LEN random bytes in the user's configuration folder,
// outside the data directory, so a copy of the data directory alone opens nothing. It is
// tied to no machine or user number: a home folder restored elsewhere keeps working.
// Errors below are causes in plain words; the protection operations put their prefix on them.

// $XDG_CONFIG_HOME, else $HOME/.config, then the application's folder and the key's name.
Result<std::filesystem::path> protection_key_path();

// The existing key; a missing one is an error, since a new key could open nothing old.
Result<Bytes> load_protection_key();

// The existing key, or a new one when there is none yet (mode 0600 in a folder of mode 0700).
Result<Bytes> load_or_create_protection_key();

}  // namespace tarnwick
