// A committed journal of the key files that cannot be read, at one point or at every
// one: what it holds stays in force. The start stops and names it, or the journal's
// password opens; a guess that meets it is answered the error and not counted; a commit
// refuses to write over it.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crypto/key_derivation.hpp"
#include "crypto/key_journal.hpp"
#include "password_books.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

const Recovery NEW_RECOVERY{"新问题", "新答案"};
const std::string NEWER_PASSWORD = "20230101";

struct Cause {
  const char* error;
  const char* text;
};

void PrintTo(const Cause& cause, std::ostream* out) { *out << cause.error; }

class UnreadableJournal : public PasswordBooks {
 protected:
  fs::path journal() const { return dir() / ".tnk_journal"; }
  // strace from the bridge's very start, failing the opens of the journal as `how` says.
  std::vector<std::string> failing_journal_opens(const std::string& how) const {
    return failing_from_the_start(journal(), "openat", how);
  }

  std::string stop_text(const std::string& cause) const {
    return "数据库密钥存在但无法读取：读取密钥文件失败: " + journal().string() + ": " + cause +
           "（请勿删除数据目录）\n";
  }

  // A change to NEW_PASSWORD cut short after its commit: the journal holds the new pair,
  // of which only .tnk_master_key is in place.
  void commit_a_change_cut_short() {
    prepare(Before::set_up);
    const Bytes salt(16, 0x5a);
    auto blob = wrap_key(KNOWN_MASTER_KEY, derive_key(bytes_of(NEW_PASSWORD), salt));
    ASSERT_TRUE(blob.has_value());
    fs::remove(dir() / ".tnk_salt");
    fs::create_directories(dir() / ".tnk_salt" / "in the way");
    ASSERT_TRUE(commit_key_files(dir(), {{".tnk_master_key", *blob}, {".tnk_salt", salt}}));
    fs::remove_all(dir() / ".tnk_salt");
    write(".tnk_salt", KNOWN_SALT);
    ASSERT_TRUE(exists(".tnk_journal"));
  }

  // The snapshot of the data folder that each point starts from.
  void keep() { fs::copy(dir(), snapshot_.path() / "data", fs::copy_options::recursive); }
  void restore() {
    fs::remove_all(dir());
    fs::copy(snapshot_.path() / "data", dir(), fs::copy_options::recursive);
    write_bytes(log(), "");
  }

 private:
  TempDir snapshot_;
};

class JournalThatNeverOpens : public UnreadableJournal,
                              public testing::WithParamInterface<Cause> {};

TEST_P(JournalThatNeverOpens, StopsTheStartAndTheChangedPasswordOpensOnceItDoes) {
  commit_a_change_cut_short();
  {
    Bridge bridge(failing_journal_opens(std::string("error=") + GetParam().error), true);
    EXPECT_FALSE(bridge.listening()) << "the start went on";
    EXPECT_EQ(bridge.stop(), (std::pair{1, stop_text(GetParam().text)}));
  }
  EXPECT_FALSE(exists(".tnk_attempts"));
  Bridge bridge;
  EXPECT_EQ(bridge.call("cmd_unlock", {{"password", KNOWN_PASSWORD}}),
            (std::pair{400, nlohmann::json("密码错误").dump()}));
  EXPECT_TRUE(bridge.succeeds("cmd_unlock", {{"password", NEW_PASSWORD}}));
  EXPECT_EQ(memos(bridge), std::vector<std::string>{"before"});
}

INSTANTIATE_TEST_SUITE_P(Causes, JournalThatNeverOpens,
                         testing::Values(Cause{"EIO", "Input/output error (os error 5)"},
                                         Cause{"EACCES", "Permission denied (os error 13)"},
                                         Cause{"EMFILE", "Too many open files (os error 24)"}),
                         [](const auto& info) { return std::string(info.param.error); });

// One failed open at each point of a start and an unlock.
TEST_F(UnreadableJournal, FailedOnceStopsTheStartOrLeavesTheChangedPasswordUncounted) {
  commit_a_change_cut_short();
  keep();
  const std::string cause = "Input/output error (os error 5)";
  int points = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("openat #" + std::to_string(k));
    restore();
    {
      Bridge bridge(failing_journal_opens("error=EIO:when=" + std::to_string(k)), true);
      if (!bridge.listening()) {
        EXPECT_EQ(bridge.stop(), (std::pair{1, stop_text(cause)}));
      } else {
        auto unlocked = bridge.call("cmd_unlock", {{"password", NEW_PASSWORD}});
        ASSERT_TRUE(unlocked);
        if (unlocked->first != 200) {
          EXPECT_EQ(
              *unlocked,
              (std::pair{
                  400,
                  nlohmann::json("读取文件失败: " + journal().string() + ": " + cause).dump()}));
          EXPECT_FALSE(exists(".tnk_attempts"));
          EXPECT_TRUE(bridge.succeeds("cmd_unlock", {{"password", NEW_PASSWORD}}));
        }
      }
    }
    if (!injected()) break;
    ++points;
    if (HasFatalFailure()) break;
  }
  EXPECT_GT(points, 1);
}

// A reset whose .tnk_recovery could not be put in place stands through its journal; a
// later change that fails to open that journal at one point or another writes nothing
// over it: the reset's question and answer still recover the books.
TEST_F(UnreadableJournal, ALaterChangeThatFailsToOpenItLeavesTheResetsAnswerInForce) {
  const fs::path recovery = dir() / ".tnk_recovery";
  // The reset's renames are failed one at a time until the one that fails is the
  // recovery file's.
  for (int k = 1;; ++k) {
    ASSERT_LT(k, 20) << "no rename of the recovery file failed";
    prepare(Before::set_up);
    write_bytes(log(), "");
    Bridge bridge;
    bridge.trace({"-o", log(), "-e", "trace=rename", "-e",
                  "inject=rename:error=EIO:when=" + std::to_string(k)});
    auto reset =
        bridge.call("cmd_forgot_password_reset", {{"securityAnswer", KNOWN_ANSWER},
                                                  {"newPassword", NEW_PASSWORD},
                                                  {"newSecurityQuestion", NEW_RECOVERY.question},
                                                  {"newSecurityAnswer", NEW_RECOVERY.answer}});
    if (read_bytes(log()).find(recovery.string() + "\") = -1 EIO") != std::string::npos) {
      ASSERT_EQ(reset, (std::pair{200, std::string("true")}));
      break;
    }
  }
  ASSERT_TRUE(exists(".tnk_journal"));
  // Where the recovery file belongs a folder stands at the start, so the journal is
  // still there when the change comes.
  fs::remove(recovery);
  fs::create_directories(recovery / "in the way");
  keep();

  int points = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("openat #" + std::to_string(k));
    restore();
    std::optional<std::pair<int, std::string>> changed;
    {
      Bridge bridge;
      fs::remove_all(recovery);
      bridge.trace({"-o", log(), "-P", journal().string(), "-e", "trace=openat", "-e",
                    "inject=openat:error=EIO:when=" + std::to_string(k)});
      changed = bridge.call("cmd_change_password",
                            {{"currentPassword", NEW_PASSWORD}, {"newPassword", NEWER_PASSWORD}});
      ASSERT_TRUE(changed);
    }
    if (!injected()) break;
    ++points;
    Bridge bridge;
    EXPECT_TRUE(bridge.succeeds(
        "cmd_unlock", {{"password", changed->first == 200 ? NEWER_PASSWORD : NEW_PASSWORD}}))
        << "the change answered " << changed->second;
    EXPECT_EQ(memos(bridge), std::vector<std::string>{"before"});
    EXPECT_EQ(bridge.call("cmd_forgot_password_verify", {{"securityAnswer", NEW_RECOVERY.answer}}),
              (std::pair{200, nlohmann::json(NEW_RECOVERY.question).dump()}));
    EXPECT_TRUE(bridge.succeeds(
        "cmd_forgot_password_reset",
        {{"securityAnswer", NEW_RECOVERY.answer}, {"newPassword", NEWER_PASSWORD}}));
    if (HasFatalFailure()) break;
  }
  EXPECT_GT(points, 0);
}

}  // namespace
}  // namespace tarnwick
