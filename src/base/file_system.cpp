/*
 * Wraps POSIX calls into the program's file primitives, turning each failure into the operating
 * system's cause text through os_error. Writes go through write_temporary_beside, which creates,
 * fills, fsyncs and closes a temporary file named after the target. replace_file then renames that
 * file over the target, and write_file_atomically also syncs the parent folder so the rename
 * itself lasts. Reads go through open_regular_file, which refuses non-regular files;
 * read_small_file then checks the size, and read_all reads in bounded chunks.
 * remove_leftover_temporaries deletes the same temporary pattern after a crash, and create_folder
 * builds missing parents recursively.
 */
#include "base/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "base/os_error.hpp"

namespace tarnwick {

Result<bool> entry_exists(const std::filesystem::path& path) {
  struct stat info;
  // stat follows symbolic links, so a link whose target is gone reads as absent.
  if (::stat(path.c_str(), &info) == 0) return true;
  // errno is read straight after the failed stat, before any other call can change it.
  if (errno == ENOENT) return false;
  return fail(last_os_error_text());
}

Fd::~Fd() {
  // A descriptor still open here is closed with its error ignored; callers who need that error
  // call close() first. A value of -1 (moved from, or a failed open) closes nothing.
  if (fd_ >= 0) ::close(fd_);
}

// exchange sets fd_ to -1 before the call, so the destructor never closes the number again, even
// when close fails.
Status Fd::close() {
  // Linux releases the descriptor even when close is interrupted.
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return fail(last_os_error_text());
  return {};
}

Result<Bytes> read_all(int fd, std::size_t max_bytes) {
  constexpr std::size_t CHUNK = 4096;
  Bytes content;
  for (;;) {
    std::size_t used = content.size();
    // The check runs before each read. With max 1 MiB, after 256 full chunks used equals max_bytes
    // and passes, so one more read happens: 0 bytes returns the content, and anything more fails
    // on the next pass.
    if (used > max_bytes)
      return fail(os_error_text(std::make_error_code(std::errc::file_too_large)));
    // The buffer grows by one chunk, read fills its tail, and the next resize shrinks it to what
    // arrived; an interrupted read shrinks back to used and loops.
    content.resize(used + CHUNK);
    ssize_t n = ::read(fd, content.data() + used, CHUNK);
    if (n < 0 && errno != EINTR) return fail(last_os_error_text());
    content.resize(used + static_cast<std::size_t>(n < 0 ? 0 : n));
    // A read of 0 bytes is end of file.
    if (n == 0) return content;
  }
}

Status write_all(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) return fail(last_os_error_text());
    // A short write advances by what was taken, and an interrupted one retries from the same
    // offset.
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  return {};
}

namespace {

// mkostemp replaces the six X with letters and digits.
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp-";
// mkostemp demands exactly six trailing X, so this length is fixed by it.
constexpr std::size_t TEMPORARY_RANDOM_LEN = 6;

// With name "key", the entry "key.tmp-a1B2c3" matches, but "key.tmp-a1B2c" and "key.bak" do not.
bool is_temporary_of(std::string_view entry, std::string_view name) {
  if (!entry.starts_with(name)) return false;
  entry.remove_prefix(name.size());
  if (!entry.starts_with(TEMPORARY_SUFFIX)) return false;
  entry.remove_prefix(TEMPORARY_SUFFIX.size());
  return entry.size() == TEMPORARY_RANDOM_LEN &&
         std::all_of(entry.begin(), entry.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

// What stands at the name already: a folder (or a link to one) serves, anything else not.
Status existing_folder(const std::filesystem::path& folder) {
  struct stat info {};
  // stat follows links, so a link to a folder passes the S_ISDIR test.
  if (::stat(folder.c_str(), &info) != 0) return fail(last_os_error_text());
  if (!S_ISDIR(info.st_mode))
    return fail(os_error_text(std::make_error_code(std::errc::not_a_directory)));
  return {};
}

}  // namespace

Result<std::string> write_temporary_beside(const std::filesystem::path& path, const Bytes& bytes) {
  // The name is the target's full path plus ".tmp-XXXXXX", so the temporary lands in the same
  // folder and the later rename stays on one file system.
  std::string temp_path =
      path.string() + std::string(TEMPORARY_SUFFIX) + std::string(TEMPORARY_RANDOM_LEN, 'X');
  // mkostemp rewrites the X in temp_path's own buffer, so temp_path afterwards holds the real
  // name; O_CLOEXEC keeps the descriptor out of child processes.
  Fd temp(::mkostemp(temp_path.data(), O_CLOEXEC));
  if (!temp.is_open()) return fail(last_os_error_text());
  // Write, fsync and close are folded into one Status, so a late error from close also counts as a
  // failed write and takes the same cleanup.
  auto written = [&]() -> Status {
    TRY(write_all(temp.get(), bytes));
    if (::fsync(temp.get()) != 0) return fail(last_os_error_text());
    return temp.close();
  }();
  if (!written) {
    ::unlink(temp_path.c_str());
    return fail(written.error());
  }
  return temp_path;
}

void remove_leftover_temporaries(const std::filesystem::path& folder,
                                 std::span<const std::string_view> names) {
  // A listing that fails gives up: leftovers harm nothing, and the next start tries again.
  std::error_code failed;
  // The error_code overloads throw nothing; a failure while opening or stepping the listing ends
  // the loop.
  for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end;
       entry.increment(failed)) {
    std::string entry_name = entry->path().filename().string();
    if (std::any_of(names.begin(), names.end(),
                    [&](std::string_view name) { return is_temporary_of(entry_name, name); })) {
      ::unlink(entry->path().c_str());
    }
  }
}

Status sync_folder(const std::filesystem::path& folder) {
  // O_DIRECTORY makes the open fail on anything but a folder, and fsync on the folder's descriptor
  // persists its entries.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.is_open() || ::fsync(dir.get()) != 0) return fail(last_os_error_text());
  return {};
}

Status create_folder(const std::filesystem::path& folder, mode_t mode, mode_t parent_mode) {
  // Example: for "/a/b/c" with only "/a" present, mkdir of c fails with ENOENT; the recursive call
  // makes "/a/b" and syncs "/a"; the retry makes c and syncs "/a/b".
  if (::mkdir(folder.c_str(), mode) != 0) {
    if (errno == EEXIST) return existing_folder(folder);
    // "/" is its own parent and a bare relative name has none, so the recursion stops at either
    // one.
    const bool has_parent = folder.has_parent_path() && folder.parent_path() != folder;
    if (errno != ENOENT || !has_parent) return fail(last_os_error_text());
    TRY(create_folder(folder.parent_path(), parent_mode, parent_mode));
    if (::mkdir(folder.c_str(), mode) != 0) {
      // EEXIST on the retry means something else created the name in between; it is checked like
      // any existing entry.
      if (errno == EEXIST) return existing_folder(folder);
      return fail(last_os_error_text());
    }
  }
  // A folder found existing returns earlier without this sync; a bare relative name syncs the
  // current folder.
  return sync_folder(folder.has_parent_path() ? folder.parent_path() : ".");
}

Result<std::optional<OpenFile>> open_regular_file(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; reads of a regular file are
  // unaffected by it.
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.is_open()) {
    if (errno == ENOENT) return std::nullopt;
    return fail(last_os_error_text());
  }
  struct stat info {};
  // fstat looks at the opened descriptor, so the file checked is the very file later read.
  if (::fstat(file.get(), &info) != 0) return fail(last_os_error_text());
  if (S_ISDIR(info.st_mode))
    return fail(os_error_text(std::make_error_code(std::errc::is_a_directory)));
  if (!S_ISREG(info.st_mode)) return fail("Not a regular file");
  return std::optional<OpenFile>(
      OpenFile{std::move(file), static_cast<std::uintmax_t>(info.st_size)});
}

Result<std::optional<Bytes>> read_small_file(const std::filesystem::path& path) {
  auto file = TRY(open_regular_file(path));
  if (!file) return std::nullopt;
  // The size at open is checked first, and read_all still caps the read in case the file grows
  // meanwhile.
  if (file->size > MAX_SMALL_FILE_BYTES) {
    return fail(os_error_text(std::make_error_code(std::errc::file_too_large)));
  }
  return std::optional(TRY(read_all(file->fd.get(), MAX_SMALL_FILE_BYTES)));
}

Result<Bytes> read_whole_file(const std::filesystem::path& path) {
  auto file = TRY(read_small_file(path));
  // Absence becomes the ENOENT cause text.
  if (!file) return fail(os_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
  return std::move(*file);
}

Status write_file_atomically(const std::filesystem::path& path, const Bytes& bytes) {
  TRY(replace_file(path, bytes));
  return sync_folder(path.has_parent_path() ? path.parent_path() : ".");
}

Status replace_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::string temp_path = TRY(write_temporary_beside(path, bytes));
  // The cause is captured before unlink, which could overwrite errno.
  if (std::rename(temp_path.c_str(), path.c_str()) != 0) {
    std::string cause = last_os_error_text();
    ::unlink(temp_path.c_str());
    return fail(cause);
  }
  return {};
}

}  // namespace tarnwick
