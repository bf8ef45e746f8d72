/*
 * Checks that on a read-only data folder, unlock, password change and both forgot-password
 * commands answer only the write failure for every candidate, wrong ones and the known right one
 * alike. Because no failure can be stored, none of these calls judges a guess.
 */
#include <gtest/gtest.h>

#include "invoke.hpp"
#include "support/data_dir.hpp"
#include "support/fake_clock.hpp"
#include "support/read_only_folder.hpp"

namespace tarnwick {
namespace {

const std::string NEW_PASSWORD = "20240101";

class GuessLimit : public DataDirTest {};

// Where no failure can be recorded, no password and no answer is judged, however many
// are tried and whether they are right or wrong.
TEST_F(GuessLimit, OnAReadOnlyDataFolderNoGuessIsJudged) {
  prepare_set_up(true);
  auto state = start();
  FakeClock clock{LocalDate{2024, 6, 15}};
  ScopedClock scoped_clock{clock};
  ReadOnlyFolder read_only(dir());
  auto call = [&](const std::string& name, const nlohmann::json& args) {
    return invoke(*state, name, args.dump());
  };
  // failure() wraps the text as a JSON string with ok false, so each comparison checks both the
  // flag and the exact error text.
  const Answer cannot_record = failure("写入失败: Read-only file system (os error 30)");

  // The known password comes last, so it is also answered with the write failure after seven wrong
  // tries rather than being accepted.
  for (const std::string password : {"20000102", "20000103", "20000104", "20000105", "20000106",
                                     "20000107", "20000108", KNOWN_PASSWORD.c_str()}) {
    EXPECT_EQ(call("cmd_unlock", {{"password", password}}), cannot_record) << password;
    EXPECT_EQ(
        call("cmd_change_password", {{"currentPassword", password}, {"newPassword", NEW_PASSWORD}}),
        cannot_record)
        << password;
  }
  for (const std::string answer :
       {"红色", "绿色", "黄色", "白色", "黑色", "紫色", "灰色", KNOWN_ANSWER.c_str()}) {
    EXPECT_EQ(call("cmd_forgot_password_verify", {{"securityAnswer", answer}}), cannot_record)
        << answer;
    EXPECT_EQ(call("cmd_forgot_password_reset",
                   {{"securityAnswer", answer}, {"newPassword", NEW_PASSWORD}}),
              cannot_record)
        << answer;
  }
  // The books stay locked, and the fake clock recorded no sleep, so none of the sixteen password
  // calls waited on a backoff.
  EXPECT_EQ(call("cmd_is_unlocked", {}), success("false"));
  EXPECT_TRUE(clock.sleeps().empty());
}

}  // namespace
}  // namespace tarnwick
