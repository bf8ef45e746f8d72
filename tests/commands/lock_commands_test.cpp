/*
 * Tests the unlock backoff kept in .tnk_attempts, together with the lock, is-unlocked and
 * has-setup commands. A fake clock is installed for the fixture's lifetime, so waits are recorded
 * as sleeps instead of taken. Refusal times are set relative to a file's modification time.
 * locked_set_up prepares a set-up data folder and starts the app locked. The helpers send commands
 * through the same dispatcher invoke uses.
 */
#include "commands/lock_commands.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "invoke.hpp"
#include "support/data_dir.hpp"
#include "support/fake_clock.hpp"

namespace tarnwick {
namespace {

using std::chrono::seconds;
using Sleeps = std::vector<std::chrono::milliseconds>;

const Answer WRONG = failure("密码错误");
const Answer REFUSED = failure("尝试次数过多，请在 300 秒后再试");

class LockCommands : public DataDirTest {
 protected:
  AppStateLock& locked_set_up() {
    prepare_set_up(false);
    state_ = start();
    return *state_;
  }
  Answer unlock(const std::string& password) {
    return invoke(*state_, "cmd_unlock", nlohmann::json({{"password", password}}).dump());
  }
  Answer is_unlocked() { return invoke(*state_, "cmd_is_unlocked"); }

  // clock_ is declared before scoped_clock_, so it is built first and destroyed last, outliving
  // the ScopedClock that installs it.
  FakeClock clock_;
  ScopedClock scoped_clock_{clock_};
  std::unique_ptr<AppStateLock> state_;
};

struct BackoffCase {
  const char* recorded;  // content of .tnk_attempts; nullptr for no file
  bool right_password;
  Sleeps sleeps;
  Answer answer;
  const char* recorded_after;  // nullptr: the file is gone
};

void PrintTo(const BackoffCase& c, std::ostream* out) {
  *out << (c.recorded ? testing::PrintToString(std::string(c.recorded)) : "none") << ' '
       << (c.right_password ? "right" : "wrong");
}

class UnlockBackoff : public LockCommands, public testing::WithParamInterface<BackoffCase> {};

// The wait depends on the recorded count and comes before the password is tried: 1 waits 2 s, 3
// waits 15 s and 4 waits 60 s. At a count of 5 even the right password is refused.
TEST_P(UnlockBackoff, WaitsByTheRecordedCountThenTriesThePassword) {
  const auto& c = GetParam();
  locked_set_up();
  if (c.recorded) write(".tnk_attempts", bytes_of(c.recorded));
  // The salt file's time is no later than that of the count file written just before, so a count
  // of 5 is still inside its 300-second refusal.
  clock_.set_now(modified(".tnk_salt"));

  EXPECT_EQ(unlock(c.right_password ? KNOWN_PASSWORD : "20000102"), c.answer);
  EXPECT_EQ(clock_.sleeps(), c.sleeps);
  if (c.recorded_after) {
    EXPECT_EQ(read(".tnk_attempts"), c.recorded_after);
  } else {
    EXPECT_FALSE(exists(".tnk_attempts"));
  }
  EXPECT_EQ(is_unlocked(), success(c.answer.ok ? "true" : "false"));
}

// A success removes the file, and a wrong password adds one to the count. Blanks around a number
// are ignored. A count of -2 waits nothing, yet is written back as -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnlockBackoff,
    testing::Values(BackoffCase{nullptr, false, {}, WRONG, "1"},
                    BackoffCase{nullptr, true, {}, success("true"), nullptr},
                    BackoffCase{"1", false, {seconds(2)}, WRONG, "2"},
                    BackoffCase{"3", true, {seconds(15)}, success("true"), nullptr},
                    BackoffCase{" 3\n", true, {seconds(15)}, success("true"), nullptr},
                    BackoffCase{"4", false, {seconds(60)}, WRONG, "5"},
                    // Counts that are not a 32-bit number count as 0; so does a negative one.
                    BackoffCase{"abc", false, {}, WRONG, "1"},
                    BackoffCase{"99999999999", false, {}, WRONG, "1"},
                    BackoffCase{"-2", false, {}, WRONG, "-1"},
                    BackoffCase{"5", true, {}, REFUSED, "5"}));

// The wait happens before the empty-password check, and an empty password leaves the count
// unchanged.
TEST_F(LockCommands, AnEmptyPasswordWaitsToo) {
  locked_set_up();
  write(".tnk_attempts", bytes_of("2"));
  EXPECT_EQ(unlock(""), failure("请输入密码"));
  EXPECT_EQ(clock_.sleeps(), Sleeps{seconds(5)});
  EXPECT_EQ(read(".tnk_attempts"), "2");
}

// The refusal lasts until 300 seconds after the count file's modification time. At exactly 300 one
// try is allowed without waiting, and a wrong one raises the count to 6 and starts a new refusal.
TEST_F(LockCommands, TheRefusalEndsThreeHundredSecondsAfterTheLastFailure) {
  locked_set_up();
  write(".tnk_attempts", bytes_of("5"));
  const auto last_failure = modified(".tnk_attempts");

  clock_.set_now(last_failure + seconds(299));
  EXPECT_EQ(unlock(KNOWN_PASSWORD), REFUSED);

  // One more attempt, without waiting again; a wrong one starts a new refusal.
  clock_.set_now(last_failure + seconds(300));
  EXPECT_EQ(unlock("20000102"), WRONG);
  EXPECT_EQ(read(".tnk_attempts"), "6");
  const auto next_failure = modified(".tnk_attempts");
  clock_.set_now(next_failure + seconds(299));
  EXPECT_EQ(unlock(KNOWN_PASSWORD), REFUSED);

  clock_.set_now(next_failure + seconds(300));
  EXPECT_EQ(unlock(KNOWN_PASSWORD), success("true"));
  EXPECT_TRUE(clock_.sleeps().empty());
  EXPECT_FALSE(exists(".tnk_attempts"));
}

// A clock set back must not stretch the refusal: its time counts from when it is found.
TEST_F(LockCommands, ARefusalDatedInTheFutureLiftsFiveMinutesAfterItIsFound) {
  locked_set_up();
  write(".tnk_attempts", bytes_of("5"));
  const auto found = modified(".tnk_attempts");
  // Both the access and the modification time are set one day later than the file's real time.
  const timespec day_later[2] = {{found.time_since_epoch() / seconds(1) + 86400, 0},
                                 {found.time_since_epoch() / seconds(1) + 86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file(".tnk_attempts").c_str(), day_later, 0), 0);

  clock_.set_now(found);
  EXPECT_EQ(unlock(KNOWN_PASSWORD), REFUSED);
  // The refusal does not rewrite the file, so its future time is kept.
  EXPECT_EQ(modified(".tnk_attempts"), found);
  // The right password is accepted 300 seconds after the refusal was found, although the file's
  // time is still a day ahead.
  clock_.set_now(found + seconds(300));
  EXPECT_EQ(unlock(KNOWN_PASSWORD), success("true"));
}

TEST_F(LockCommands, TheCountStopsAtTheLargest32BitNumber) {
  locked_set_up();
  // At the largest 32-bit count, a further failure leaves the stored count as it is.
  write(".tnk_attempts", bytes_of("2147483647"));
  clock_.set_now(modified(".tnk_attempts") + seconds(300));
  EXPECT_EQ(unlock("20000102"), WRONG);
  EXPECT_EQ(read(".tnk_attempts"), "2147483647");
}

// Without set-up the key file cannot be read. That read error is answered, an empty password still
// gets its own text, and no count file is made.
TEST_F(LockCommands, BeforeAnySetUpNothingIsCounted) {
  state_ = start();
  EXPECT_EQ(unlock("20000101"), failure("读取文件失败: No such file or directory (os error 2)"));
  EXPECT_EQ(unlock(""), failure("请输入密码"));
  EXPECT_FALSE(exists(".tnk_attempts"));
  EXPECT_EQ(invoke(*state_, "cmd_has_setup"), success("false"));
}

TEST_F(LockCommands, ADamagedKeyBlobCountsAsAWrongPassword) {
  locked_set_up();
  // Keeping only the first 10 bytes damages the key blob. Unlock then answers the wrong-password
  // error and records a failure.
  write(".tnk_master_key", bytes_of(read(".tnk_master_key").substr(0, 10)));
  EXPECT_EQ(unlock(KNOWN_PASSWORD), WRONG);
  EXPECT_EQ(read(".tnk_attempts"), "1");
}

// A password is not tried past a count that cannot be read, the right one neither: the
// count may well hold the refusal.
TEST_F(LockCommands, ACountThatCannotBeReadIsReportedAndNoPasswordIsTried) {
  locked_set_up();
  // A directory where the count file should be makes every read fail, so no count is written.
  // Neither the seven wrong tries nor the right password is judged.
  std::filesystem::create_directories(dir() / ".tnk_attempts" / "in the way");
  for (int attempt = 0; attempt < 7; ++attempt) {
    EXPECT_EQ(unlock("20000102"), failure("读取文件失败: Is a directory (os error 21)"));
  }
  EXPECT_EQ(unlock(KNOWN_PASSWORD), failure("读取文件失败: Is a directory (os error 21)"));
  EXPECT_EQ(is_unlocked(), success("false"));
}

// Locking only clears the key: setting the key back unlocks without a password, and data commands
// are refused only while locked.
TEST_F(LockCommands, LockForgetsTheKeyAndKeepsTheBooksOpen) {
  AppStateLock& state = locked_set_up();
  EXPECT_EQ(invoke(state, "cmd_lock"), success("true"));
  EXPECT_EQ(is_unlocked(), success("false"));
  (*state.lock())->crypto.set_key(KNOWN_MASTER_KEY);
  EXPECT_EQ(is_unlocked(), success("true"));
  EXPECT_TRUE(invoke(state, "cmd_get_accounts").ok);
  EXPECT_EQ(invoke(state, "cmd_lock"), success("true"));
  EXPECT_EQ(invoke(state, "cmd_get_accounts"), failure("应用已锁定，请先输入密码"));
  EXPECT_EQ(invoke(state, "cmd_has_setup"), success("true"));
}

// A directory with the key file's name is enough for has-setup to answer true.
TEST_F(LockCommands, HasSetupAsksOnlyForAnEntryNamedLikeTheMasterKeyFile) {
  state_ = start();
  std::filesystem::create_directories(dir() / ".tnk_master_key");
  EXPECT_EQ(invoke(*state_, "cmd_has_setup"), success("true"));
}

}  // namespace
}  // namespace tarnwick
