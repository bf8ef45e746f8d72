#include "crypto/password_pair.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/file_system.hpp"
#include "base/os_error.hpp"
#include "crypto/file_io.hpp"
#include "crypto/key_files.hpp"
#include "crypto/posix_file.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

struct PairPaths {
  explicit PairPaths(const fs::path& dir)
      : folder(dir),
        blob(dir / MASTER_KEY_FILE),
        salt(dir / SALT_FILE),
        pending_blob(dir / PENDING_MASTER_KEY_FILE),
        pending_salt(dir / PENDING_SALT_FILE) {}

  fs::path folder, blob, salt, pending_blob, pending_salt;
};

Status rename_file(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return fail(last_os_error_text());
  return {};
}

// The pending blob is written first and renamed first: a pending salt alone means its
// blob already has its name, a pending blob alone that the salt was never written.
Status rename_pending(const PairPaths& pair) {
  if (entry_exists(pair.pending_blob)) TRY(rename_file(pair.pending_blob, pair.blob));
  TRY(rename_file(pair.pending_salt, pair.salt));
  return sync_folder(pair.folder);
}

}  // namespace

Status replace_password_pair(const fs::path& data_dir, const Bytes& blob, const Bytes& salt) {
  PairPaths pair(data_dir);
  TRY(finish_pending_password_pair(data_dir));
  TRY(write_file_atomically(pair.pending_blob, blob));
  if (auto written = write_file_atomically(pair.pending_salt, salt); !written) {
    ::unlink(pair.pending_blob.c_str());
    return written;
  }
  // From here the new pair is complete on disk; a failure leaves it for the next finish.
  return rename_pending(pair);
}

Status finish_pending_password_pair(const fs::path& data_dir) {
  PairPaths pair(data_dir);
  if (entry_exists(pair.pending_salt)) return rename_pending(pair);
  if (entry_exists(pair.pending_blob) && ::unlink(pair.pending_blob.c_str()) != 0) {
    return fail(last_os_error_text());
  }
  return {};
}

}  // namespace tarnwick
