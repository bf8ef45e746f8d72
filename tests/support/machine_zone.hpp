#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "support/own_mount_namespace.hpp"
#include "support/temp_dir.hpp"

// The machine's time zone, as the processes that this one starts see it while it lives: a
// copy of a zone file bind-mounted over /etc/localtime, in a mount namespace of the
// process's own, so that nothing of it outlives the test. Needs root, as the tests run.
class MachineZone {
 public:
  explicit MachineZone(const std::string& zone) {
    become(zone);
    mount();
  }
  ~MachineZone() {
    if (mounted_) ::umount(LOCALTIME);
  }
  MachineZone(const MachineZone&) = delete;
  MachineZone& operator=(const MachineZone&) = delete;

  // Rewrites the file in place, as a change of the machine's zone does. The C library
  // tells a changed zone file by its inode and its modification time in whole seconds, so
  // each change is given a time of its own rather than waited a second for.
  void become(const std::string& zone) {
    const std::string bytes = read_bytes("/usr/share/zoneinfo/" + zone);
    ASSERT_FALSE(bytes.empty()) << "no zone file for " << zone;
    write_bytes(copy_, bytes);
    ++changes_;
    const std::time_t stamp = 1'700'000'000 + 60 * changes_;
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, copy_.c_str(), times, 0), 0) << std::strerror(errno);
  }

 private:
  static constexpr const char* LOCALTIME = "/etc/localtime";

  void mount() {
    ASSERT_NO_FATAL_FAILURE(enter_own_mount_namespace());
    ASSERT_EQ(::mount(copy_.c_str(), LOCALTIME, nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    mounted_ = true;
  }

  TempDir folder_;
  std::string copy_ = folder_.file("localtime");
  int changes_ = 0;
  bool mounted_ = false;
};
