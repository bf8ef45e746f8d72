#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/own_mount_namespace.hpp"

// Makes a folder read-only for this process while it lives: a read-only bind mount over
// it, in a mount namespace of the process's own, so that nothing of it outlives the test.
// Needs root, as the tests run.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& folder) : folder_(folder) { mount(); }
  ~ReadOnlyFolder() {
    if (mounted_) ::umount(folder_.c_str());
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  void mount() {
    ASSERT_NO_FATAL_FAILURE(enter_own_mount_namespace());
    ASSERT_EQ(::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr), 0)
        << std::strerror(errno);
    mounted_ = true;
    ASSERT_EQ(::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
              0)
        << std::strerror(errno);
  }

  std::filesystem::path folder_;
  bool mounted_ = false;
};
