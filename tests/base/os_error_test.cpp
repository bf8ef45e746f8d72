/*
 * Checks that error texts keep the system's English message and the errno number under the C,
 * German and Turkish locales, and that last_os_error_text reads errno as set just before the call.
 */
#include "base/os_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/user_locale.hpp"

namespace tarnwick {
namespace {

TEST(OsError, IsTheSystemsEnglishMessageUnderAUserLocale) {
  for (const char* name : {"C", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
    ScopedUserLocale user(name);
    ASSERT_TRUE(user.active()) << name;
    EXPECT_EQ(os_error_text(std::error_code(ENOENT, std::system_category())),
              "No such file or directory (os error 2)")
        << name;
    errno = EACCES;
    EXPECT_EQ(last_os_error_text(), "Permission denied (os error 13)") << name;
  }
}

}  // namespace
}  // namespace tarnwick
