#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

// Puts this process in a mount namespace of its own, whose mounts reach no other process
// but the ones it starts from now on, so that nothing a test mounts outlives it. Needs
// root, as the tests run.
inline void enter_own_mount_namespace() {
  ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
  ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0)
      << std::strerror(errno);
}
