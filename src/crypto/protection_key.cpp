#include "crypto/protection_key.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/environment.hpp"
#include "base/file_system.hpp"
#include "base/identity.hpp"
#include "base/os_error.hpp"
#include "crypto/constants.hpp"
#include "crypto/random.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

constexpr const char* KEY_NAME = "protection.key";

std::string octal_mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// A key that someone else could have planted, read or changed is no protection; nor is
// one in a folder where someone else could swap it.
Status check_owner(const struct stat& info, const std::string& what) {
  if (info.st_uid != ::geteuid()) {
    return fail(what + " belongs to another user (uid " + std::to_string(info.st_uid) + ")");
  }
  return {};
}

Status check_trusted(const struct stat& info, const fs::path& path) {
  std::string what = "the protection key " + path.string();
  // A pipe would block every read and a device is no key.
  if (!S_ISREG(info.st_mode)) return fail(what + " is not a regular file");
  TRY(check_owner(info, what));
  if ((info.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0) {
    return fail(what + " is open to other users (mode " + octal_mode(info.st_mode) + ")");
  }
  return {};
}

// The key's folder, opened once so that what is checked is what is used: a link in its
// place is refused, not followed. Nothing when there is no folder; an error when it is not
// the user's own.
Result<std::optional<Fd>> open_key_folder(const fs::path& folder) {
  std::string what = "the folder " + folder.string() + " of the protection key";
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.is_open()) {
    if (errno == ENOENT) return std::nullopt;
    const std::string cause = last_os_error_text();
    struct stat entry {};
    if (::lstat(folder.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
      return fail(what + " is a link, not a folder");
    }
    return fail("cannot examine the folder " + folder.string() + ": " + cause);
  }
  struct stat info {};
  if (::fstat(dir.get(), &info) != 0) {
    return fail("cannot examine the folder " + folder.string() + ": " + last_os_error_text());
  }
  TRY(check_owner(info, what));
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return fail(what + " is open to other users (mode " + octal_mode(info.st_mode) + ")");
  }
  return std::optional<Fd>(std::move(dir));
}

// The folder as a path that leads to the opened folder itself, whatever its name now means.
fs::path path_of(const Fd& folder) { return "/proc/self/fd/" + std::to_string(folder.get()); }

// The key at path, or nothing when there is no file.
Result<std::optional<Bytes>> read_key(const fs::path& path) {
  auto folder = TRY(open_key_folder(path.parent_path()));
  if (!folder) return std::nullopt;
  // Neither a link nor a pipe is followed or waited on; both are refused below.
  Fd file(::openat(folder->get(), path.filename().c_str(),
                   O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!file.is_open()) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP)
      return fail("the protection key " + path.string() + " is not a regular file");
    return fail("cannot open the protection key " + path.string() + ": " + last_os_error_text());
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    return fail("cannot examine the protection key " + path.string() + ": " + last_os_error_text());
  }
  TRY(check_trusted(info, path));
  auto key = read_all(file.get(), MAX_SMALL_FILE_BYTES);
  if (!key) return fail("cannot read the protection key " + path.string() + ": " + key.error());
  if (key->size() != KEY_LEN) {
    return fail("the protection key " + path.string() + " is " + std::to_string(key->size()) +
                " bytes long instead of " + std::to_string(KEY_LEN));
  }
  return std::optional<Bytes>(std::move(*key));
}

// Creates the folder and any missing parents with mode 0700.
Status make_private_folder(const fs::path& folder) {
  auto created = create_folder(folder, 0700, 0700);
  if (!created) return fail("cannot create the folder " + folder.string() + ": " + created.error());
  return {};
}

// The key is written whole under a temporary name and linked to its own name only then:
// linking never replaces an existing key, and no reader ever sees a short one. Both go
// through the folder that was checked.
Result<Bytes> create_key(const fs::path& path) {
  TRY(make_private_folder(path.parent_path()));
  auto folder = TRY(open_key_folder(path.parent_path()));
  if (!folder) {
    return fail("cannot create the protection key " + path.string() + ": its folder is gone");
  }
  const fs::path key_path = path_of(*folder) / path.filename();
  Bytes key = random_bytes(KEY_LEN);
  auto temp_path = write_temporary_beside(key_path, key);
  if (!temp_path) {
    return fail("cannot create the protection key " + path.string() + ": " + temp_path.error());
  }
  int linked = ::link(temp_path->c_str(), key_path.c_str());
  int link_error = errno;
  ::unlink(temp_path->c_str());
  if (linked != 0) {
    // Another instance made the key first; its key is the one to use.
    if (link_error == EEXIST) return load_protection_key();
    return fail("cannot create the protection key " + path.string() + ": " +
                os_error_text(std::error_code(link_error, std::system_category())));
  }
  auto synced = sync_folder(path_of(*folder));
  if (!synced) {
    return fail("cannot create the protection key " + path.string() + ": " + synced.error());
  }
  return key;
}

}  // namespace

Result<fs::path> protection_key_path() {
  auto config = absolute_folder_from_environment("XDG_CONFIG_HOME");
  if (!config) {
    auto home = absolute_folder_from_environment("HOME");
    if (!home)
      return fail(
          "no configuration folder: neither XDG_CONFIG_HOME nor HOME names an absolute folder");
    config = *home / ".config";
  }
  return *config / BUNDLE_IDENTIFIER / KEY_NAME;
}

Result<Bytes> load_protection_key() {
  fs::path path = TRY(protection_key_path());
  auto key = TRY(read_key(path));
  if (!key) return fail("the protection key " + path.string() + " does not exist");
  return std::move(*key);
}

Result<Bytes> load_or_create_protection_key() {
  fs::path path = TRY(protection_key_path());
  auto key = TRY(read_key(path));
  if (key) return std::move(*key);
  return create_key(path);
}

}  // namespace tarnwick
