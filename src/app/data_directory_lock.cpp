#include "app/data_directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "base/os_error.hpp"

namespace tarnwick {
namespace {

// A folder this process holds: the lock lives as long as its descriptor stays open.
struct HeldFolder {
  dev_t device;
  ino_t inode;
};

std::mutex held_mutex;
std::vector<HeldFolder> held_folders;

}  // namespace

Status hold_data_directory(const std::filesystem::path& data_dir, const Status& created) {
  const auto cannot_hold_for = [&](const std::string& cause) {
    return fail("无法锁定数据目录：" + data_dir.string() + ": " + cause);
  };
  const auto cannot_hold = [&](int error) {
    return cannot_hold_for(os_error_text(std::error_code(error, std::system_category())));
  };
  // The folder itself is locked, so a read-only one can be held too; its children (the web
  // engine's, a link handler's) do not inherit the lock.
  int fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return created ? cannot_hold(errno) : cannot_hold_for(created.error());
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return cannot_hold(error);
  }
  std::lock_guard guard(held_mutex);
  // A start over the same folder again in this process (as the tests do) holds it already.
  if (std::any_of(held_folders.begin(), held_folders.end(), [&](const HeldFolder& folder) {
        return folder.device == info.st_dev && folder.inode == info.st_ino;
      })) {
    ::close(fd);
    return {};
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return fail("Tarnwick 已在运行，数据目录正被使用：" + data_dir.string());
    }
    // A file system without locks has none to hold, so the program runs without.
    if (error == ENOLCK || error == EOPNOTSUPP) return {};
    return cannot_hold(error);
  }
  held_folders.push_back({info.st_dev, info.st_ino});
  return {};
}

}  // namespace tarnwick
