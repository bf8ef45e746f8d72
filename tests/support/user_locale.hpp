#pragma once

#include <clocale>

#include "crypto/scoped_env.hpp"

// The process under a user's locale, as the window runs once GTK has started; back to
// "C" when dropped. The locales are compiled into the build (TEST_LOCPATH).
class ScopedUserLocale {
 public:
  explicit ScopedUserLocale(const char* name) { active_ = std::setlocale(LC_ALL, name) != nullptr; }
  ~ScopedUserLocale() { std::setlocale(LC_ALL, "C"); }
  ScopedUserLocale(const ScopedUserLocale&) = delete;
  ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

  bool active() const { return active_; }

 private:
  ScopedEnv locpath_{"LOCPATH", TEST_LOCPATH};
  bool active_ = false;
};
