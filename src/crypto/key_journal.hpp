#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.hpp"
#include "base/result.hpp"

namespace tarnwick {

// The new content of one key file of the data directory; nothing to remove it.
struct KeyFileChange {
  std::string name;
  std::optional<Bytes> content;
};

// The key files open the books only together, so a flow changes them at one point, as a
// database commits: every new content goes into one journal with a checksum, written
// whole and synced under a temporary name; its rename and the folder's sync commit it;
// then each file is replaced and the journal removed. An error means nothing changed,
// now and after any later start; success means the new files are in force, even where
// one could not yet be replaced: the journal stays and stands for it until a later
// finish_key_journal replaces it. Errors are the operating system's causes.
Status commit_key_files(const std::filesystem::path& data_dir,
                        const std::vector<KeyFileChange>& changes);

// Replaces the files of a journal an earlier commit left; a journal that is empty, cut
// short, names a file twice or fails its checksum is removed, never applied. An error
// when a committed journal remains, or when the journal cannot be read.
Status finish_key_journal(const std::filesystem::path& data_dir);

// A key file's content in force: the committed journal's when it holds the file, else the
// file's own. An error is the operating system's cause; a journal that cannot be read is
// one too, and names itself.
Result<Bytes> read_key_file_in_force(const std::filesystem::path& path);
// Whether the key file exists in force, as read_key_file_in_force would read it; only
// "no such file" is absent.
Result<bool> key_file_exists_in_force(const std::filesystem::path& path);

}  // namespace tarnwick
