#pragma once

#include <vector>

#include "app/app_state.hpp"
#include "base/bytes.hpp"
#include "base/result.hpp"
#include "commands/key_file_paths.hpp"
#include "crypto/key_journal.hpp"

namespace tarnwick {

// Whether the connected books are the encrypted file, not the in-memory database of a
// first run.
Result<bool> books_on_file(AppState& app);

// Whether encrypted books exist: connected, or lying in tarnwick.db.
Result<bool> encrypted_books_exist(AppState& app);

// Commits the key files that a flow changes for the master key, all at one point. Books
// still in memory are then connected to the encrypted file that the key opens: once a
// password exists nothing may be posted to memory. What can fail on the way is done
// before the commit, so an error before it leaves everything as it was; once the key is
// in force nothing is undone, and what fails after it is answered as such, for the unlock
// or the next start to finish.
Status commit_key_file_changes(AppState& app, const KeyFilePaths& files, const Bytes& master_key,
                               const std::vector<KeyFileChange>& changes);

}  // namespace tarnwick
