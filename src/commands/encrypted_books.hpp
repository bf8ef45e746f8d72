#pragma once

#include "app/app_state.hpp"
#include "base/result.hpp"
#include "commands/key_file_paths.hpp"
#include "crypto/bytes.hpp"

namespace tarnwick {

// Whether the connected books are the encrypted file, not the in-memory database of a
// first run.
Result<bool> books_on_file(AppState& app);

// Whether encrypted books exist: connected, or lying in tarnwick.db.
Result<bool> encrypted_books_exist(AppState& app);

// Saves the database key text of the master key in .tnk_dbkey. While the books are still
// the in-memory ones, the encrypted file that the key opens (migrated first when it is
// plaintext, created when missing) is then connected in their place: once a password
// exists nothing may be posted to memory.
Status store_database_key(AppState& app, const KeyFilePaths& files, const Bytes& master_key);

}  // namespace tarnwick
