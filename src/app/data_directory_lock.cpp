#include "app/data_directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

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

Status hold_data_directory(const std::filesystem::path& data_dir) {
  // The folder itself is locked, so a read-only one can be held too; its children (the web
  // engine's, a link handler's) do not inherit the lock.
  int fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  ::fstat(fd, &info);
  std::lock_guard guard(held_mutex);
  // A start over the same folder again in this process (as the tests do) holds it already.
  if (std::any_of(held_folders.begin(), held_folders.end(), [&](const HeldFolder& folder) {
        return folder.device == info.st_dev && folder.inode == info.st_ino;
      })) {
    ::close(fd);
    return {};
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    ::close(fd);
    if (taken) return fail("Tarnwick 已在运行，数据目录正被使用：" + data_dir.string());
    return {};
  }
  held_folders.push_back({info.st_dev, info.st_ino});
  return {};
}

}  // namespace tarnwick
