/*
 * Tests the locked program's password commands on a data directory that was set up with a security
 * question: changing the password, verifying the security answer and resetting the password
 * through it. Each test of the PasswordRecovery fixture starts from prepare_set_up(true) and a
 * started state, sends commands through invoke with JSON arguments, then checks both the answers
 * and the data-directory files: the two attempt counters, the salt, the wrapped master key and the
 * recovery files. The fixture's FakeClock lets tests step time across the refusal window and read
 * back the sleeps the commands asked for. Many tests end by restarting and unlocking, so what was
 * written must hold up in a fresh start.
 */
#include <gtest/gtest.h>

#include "invoke.hpp"
#include "support/data_dir.hpp"
#include "support/fake_clock.hpp"

namespace tarnwick {
namespace {

using std::chrono::seconds;

// NEW_PASSWORD has to pass the password rule under the fixture's date of 2024-06-15: eight digits
// forming a real date no later than today.
const std::string NEW_PASSWORD = "20240101";
const Answer WRONG_ANSWER = failure("安全问题答案错误");
// Both counters give this same refusal. The tests probe its window at 299 seconds (still refused)
// and at 300 seconds (open), counted from the counter file's modification time.
const Answer REFUSED = failure("尝试次数过多，请在 300 秒后再试");

// A set-up data directory with a security question, after a start: locked.
class PasswordRecovery : public DataDirTest {
 protected:
  void SetUp() override {
    // The directory is prepared before start() reads it, so each test begins from a locked state
    // over those files.
    prepare_set_up(true);
    state_ = start();
  }

  // Arguments go out as a serialized JSON object, empty by default. Calls go to whatever state_
  // holds now, so after a restart they reach the new state.
  Answer call(const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
    return invoke(*state_, name, args.dump());
  }
  Answer verify(const std::string& answer) {
    return call("cmd_forgot_password_verify", {{"securityAnswer", answer}});
  }
  Answer reset(nlohmann::json args) {
    // NEW_PASSWORD is filled in only when the caller gave no newPassword, so tests can still send
    // an invalid one on purpose.
    if (!args.contains("newPassword")) args["newPassword"] = NEW_PASSWORD;
    return call("cmd_forgot_password_reset", args);
  }
  // The tests compare this text with key_text_of(KNOWN_MASTER_KEY) to show that a change or reset
  // kept the same master key under new wrapping.
  std::string stored_key_text() {
    auto key_file = read_key_file(file(".tnk_dbkey"));
    EXPECT_TRUE(key_file.has_value());
    return std::string(key_file->content.begin(), key_file->content.end());
  }
  void expect_restart_unlocks_with(const std::string& password) {
    // Replacing state_ drops any unlocked state. Success here therefore shows that the password on
    // disk is the expected one, and cmd_get_accounts shows the books open under the key it
    // unlocks.
    state_ = start();
    EXPECT_EQ(call("cmd_unlock", {{"password", password}}), success("true"));
    EXPECT_TRUE(call("cmd_get_accounts").ok);
  }

  FakeClock clock_{LocalDate{2024, 6, 15}};
  // Declared after clock_, so by the language's member order it is built after the clock and
  // destroyed before it; the fake stays installed for the fixture's whole life.
  ScopedClock scoped_clock_{clock_};
  std::unique_ptr<AppStateLock> state_;
};

// The current password is a guess as much as an unlock's: counted, waited for, refused.
TEST_F(PasswordRecovery, TheChangeTakesAGuessOnlyAsTheUnlockDoes) {
  auto change = [&](const std::string& current) {
    return call("cmd_change_password",
                {{"currentPassword", current}, {"newPassword", NEW_PASSWORD}});
  };
  // A wrong current password raises .tnk_attempts exactly as a wrong unlock does: it reads 1, then
  // 2.
  EXPECT_EQ(change("20000102"), failure("当前密码错误"));
  EXPECT_EQ(read(".tnk_attempts"), "1");
  EXPECT_EQ(change("20000103"), failure("当前密码错误"));
  EXPECT_EQ(read(".tnk_attempts"), "2");
  // After two wrong guesses only one sleep is on record, of two seconds.
  EXPECT_EQ(clock_.sleeps(), std::vector<std::chrono::milliseconds>{seconds(2)});

  // Writing "5" places the counter at the refusing level without five real guesses. The file's
  // modification time becomes the start of the wait.
  write(".tnk_attempts", bytes_of("5"));
  const auto fifth = modified(".tnk_attempts");
  clock_.set_now(fifth + seconds(299));
  // At 299 seconds, even the right password is refused by both change and unlock. The counter
  // stays at 5 and the program stays locked.
  EXPECT_EQ(change(KNOWN_PASSWORD), REFUSED);
  EXPECT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), REFUSED);
  EXPECT_EQ(call("cmd_is_unlocked"), success("false"));
  EXPECT_EQ(read(".tnk_attempts"), "5");

  clock_.set_now(fifth + seconds(300));
  // At exactly 300 seconds the right password goes through, the counter file is deleted, and no
  // sleep is added beyond the earlier one.
  EXPECT_EQ(change(KNOWN_PASSWORD), success("true"));
  EXPECT_FALSE(exists(".tnk_attempts"));
  EXPECT_EQ(clock_.sleeps(), std::vector<std::chrono::milliseconds>{seconds(2)});
}

TEST_F(PasswordRecovery, AChangeRewrapsTheSameMasterKeyAndUnlocks) {
  write(".tnk_attempts", bytes_of("5"));
  // The counter is at 5 but its wait is already over, so the change proceeds and must clear the
  // counter.
  clock_.set_now(modified(".tnk_attempts") + seconds(300));
  const std::string old_salt = read(".tnk_salt");
  const std::string old_blob = read(".tnk_master_key");
  const std::string recovery = read(".tnk_recovery");

  EXPECT_EQ(call("cmd_change_password",
                 {{"currentPassword", KNOWN_PASSWORD}, {"newPassword", NEW_PASSWORD}}),
            success("true"));
  EXPECT_EQ(call("cmd_is_unlocked"), success("true"));
  EXPECT_FALSE(exists(".tnk_attempts"));
  // The salt and the wrapped blob are both new, yet the stored database key text is unchanged and
  // .tnk_recovery is untouched. So the old security answer still verifies.
  EXPECT_NE(read(".tnk_salt"), old_salt);
  EXPECT_NE(read(".tnk_master_key"), old_blob);
  EXPECT_EQ(stored_key_text(), key_text_of(KNOWN_MASTER_KEY));
  EXPECT_EQ(read(".tnk_recovery"), recovery);
  EXPECT_EQ(verify(KNOWN_ANSWER), success(nlohmann::json(KNOWN_QUESTION).dump()));

  expect_restart_unlocks_with(NEW_PASSWORD);
}

// A leftover that cannot be removed blocks no unlock, and no change is half done over it.
TEST_F(PasswordRecovery, ALeftoverThatCannotBeRemovedBlocksNoUnlock) {
  // A non-empty folder at the journal's name cannot be removed or replaced. Start and unlock still
  // succeed over it.
  std::filesystem::create_directories(dir() / ".tnk_journal" / "x");
  state_ = start();
  EXPECT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), success("true"));
  // The change fails while writing the journal. A restart that still unlocks with the old password
  // shows that none of the key files changed.
  EXPECT_EQ(call("cmd_change_password",
                 {{"currentPassword", KNOWN_PASSWORD}, {"newPassword", NEW_PASSWORD}}),
            failure("写入文件失败: Is a directory (os error 21)"));
  expect_restart_unlocks_with(KNOWN_PASSWORD);
}

// Once committed, a reset stands even where a key file cannot yet take its new content;
// the next start that can, puts it there.
TEST_F(PasswordRecovery, AKeyFileThatCannotBeReplacedDoesNotUndoACommittedReset) {
  std::filesystem::remove(file(".tnk_squestion"));
  // A non-empty folder replaces the question file, so the reset cannot write its new question
  // there.
  std::filesystem::create_directories(dir() / ".tnk_squestion" / "in the way");
  EXPECT_EQ(reset({{"securityAnswer", KNOWN_ANSWER},
                   {"newSecurityQuestion", "新问题"},
                   {"newSecurityAnswer", "新答案"}}),
            success("true"));
  // The new question and answer take effect at once and after a restart, even though the folder
  // still blocks the file.
  EXPECT_EQ(call("cmd_get_security_question"), success(R"("新问题")"));
  expect_restart_unlocks_with(NEW_PASSWORD);
  EXPECT_EQ(verify("新答案"), success(R"("新问题")"));

  // With the folder gone, a start writes the committed question into its file and leaves no
  // journal behind.
  std::filesystem::remove_all(dir() / ".tnk_squestion");
  state_ = start();
  EXPECT_EQ(read(".tnk_squestion"), "新问题");
  EXPECT_FALSE(exists(".tnk_journal"));
}

TEST_F(PasswordRecovery, TheNewPasswordIsCheckedBeforeAnyFileIsRead) {
  // Without the salt, any attempt to read the key files fails. The next two answers being
  // password-rule errors shows that validation runs first: 20240230 is not a calendar date and "1"
  // breaks the form.
  std::filesystem::remove(file(".tnk_salt"));
  EXPECT_EQ(call("cmd_change_password",
                 {{"currentPassword", KNOWN_PASSWORD}, {"newPassword", "20240230"}}),
            failure("密码日期无效"));
  EXPECT_EQ(reset({{"securityAnswer", KNOWN_ANSWER}, {"newPassword", "1"}}),
            failure("密码必须为 8 位数字（YYYYMMDD 年月日格式）"));
  // With a valid new password, the missing salt surfaces as a read failure carrying os error 2.
  EXPECT_EQ(call("cmd_change_password",
                 {{"currentPassword", KNOWN_PASSWORD}, {"newPassword", NEW_PASSWORD}}),
            failure("读取文件失败: No such file or directory (os error 2)"));
}

// Each case writes the question and hash files as given; a nullptr leaves that file removed.
// verified is the answer cmd_forgot_password_verify must give.
struct ReadCase {
  const char* name;
  const char* question;  // nullptr: no file
  const char* hash;      // nullptr: no file
  const char* answer;
  Answer verified;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class QuestionFiles : public PasswordRecovery, public testing::WithParamInterface<ReadCase> {};

TEST_P(QuestionFiles, AreReadAsStored) {
  const auto& c = GetParam();
  std::filesystem::remove(file(".tnk_squestion"));
  std::filesystem::remove(file(".tnk_sqhash"));
  if (c.question) write(".tnk_squestion", bytes_of(c.question));
  if (c.hash) write(".tnk_sqhash", bytes_of(c.hash));
  EXPECT_EQ(verify(c.answer), c.verified);
}

const std::string HASH_OF_KNOWN_ANSWER = sha256_hex(KNOWN_ANSWER);

// A leading blank fails, so verify does not trim. A missing question file still verifies with an
// empty question. An empty hash, a missing hash file and a non-UTF-8 hash each give their own
// failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuestionFiles,
    testing::Values(
        ReadCase{"right", "问题", HASH_OF_KNOWN_ANSWER.c_str(), KNOWN_ANSWER.c_str(),
                 success(R"("问题")")},
        ReadCase{"untrimmed", "问题", HASH_OF_KNOWN_ANSWER.c_str(), " 蓝色",
                 failure("安全问题答案错误")},
        ReadCase{"no question file", nullptr, HASH_OF_KNOWN_ANSWER.c_str(), KNOWN_ANSWER.c_str(),
                 success(R"("")")},
        ReadCase{"empty hash", "问题", "", KNOWN_ANSWER.c_str(), failure("未设置安全问题")},
        ReadCase{"no hash file", "问题", nullptr, KNOWN_ANSWER.c_str(), failure("读取文件失败")},
        ReadCase{"hash not UTF-8", "问题", "\xff", KNOWN_ANSWER.c_str(),
                 failure("UTF-8 解码失败: invalid utf-8 sequence of 1 bytes from index 0")}));

TEST_F(PasswordRecovery, TheQuestionIsAnsweredByteForByte) {
  write(".tnk_squestion", bytes_of(" 第一行\n\t\x01"));
  EXPECT_EQ(call("cmd_get_security_question"), success(R"(" 第一行\n\t\u0001")"));
  std::filesystem::remove(file(".tnk_squestion"));
  EXPECT_EQ(call("cmd_get_security_question"), failure("读取文件失败"));
}

TEST_F(PasswordRecovery, AResetKeepsTheOldAnswerAndQuestionWhenNoNewOnesAreGiven) {
  write(".tnk_attempts", bytes_of("5"));
  // An empty new question and a null new answer count as none given. The reset still clears
  // .tnk_attempts, keeps the master key and leaves the program unlocked.
  EXPECT_EQ(reset({{"securityAnswer", KNOWN_ANSWER},
                   {"newSecurityQuestion", ""},
                   {"newSecurityAnswer", nullptr}}),
            success("true"));
  EXPECT_FALSE(exists(".tnk_attempts"));
  EXPECT_EQ(stored_key_text(), key_text_of(KNOWN_MASTER_KEY));
  // Unlocked: the data commands work without cmd_unlock.
  EXPECT_TRUE(call("cmd_get_dashboard").ok);
  EXPECT_EQ(verify(KNOWN_ANSWER), success(nlohmann::json(KNOWN_QUESTION).dump()));

  expect_restart_unlocks_with(NEW_PASSWORD);
}

TEST_F(PasswordRecovery, AResetWithANewAnswerAndQuestionReplacesThem) {
  EXPECT_EQ(reset({{"securityAnswer", KNOWN_ANSWER},
                   {"newSecurityQuestion", "新问题"},
                   {"newSecurityAnswer", " 绿色 "}}),
            success("true"));
  // The old answer stops working once a new one is set.
  EXPECT_EQ(verify(KNOWN_ANSWER), failure("安全问题答案错误"));
  // A new answer is stored as received, blanks and all.
  EXPECT_EQ(verify(" 绿色 "), success(R"("新问题")"));
}

TEST_F(PasswordRecovery, AnEmptyNewAnswerBecomesTheAnswer) {
  // An empty new answer is stored, unlike an empty question: verify("") succeeds, and the question
  // file keeps the old question.
  EXPECT_EQ(reset({{"securityAnswer", KNOWN_ANSWER}, {"newSecurityAnswer", ""}}), success("true"));
  EXPECT_EQ(verify(""), success(nlohmann::json(KNOWN_QUESTION).dump()));
  EXPECT_EQ(read(".tnk_squestion"), KNOWN_QUESTION);
}

TEST_F(PasswordRecovery, AResetRefusesAWrongAnswerOrABrokenRecoveryFile) {
  const std::string blob = read(".tnk_master_key");
  // A single trailing blank already makes the answer wrong.
  EXPECT_EQ(reset({{"securityAnswer", KNOWN_ANSWER + " "}}), failure("安全问题答案错误"));
  write(".tnk_recovery", bytes_of("short"));
  // With the right answer, a recovery file too short to unwrap fails with the blob error.
  EXPECT_EQ(reset({{"securityAnswer", KNOWN_ANSWER}}), failure("Invalid key blob: too short"));
  write(".tnk_sqhash", bytes_of(""));
  // Over an empty hash file, reset gives the wrong-answer failure, where verify gives the "empty
  // hash" case's failure. Across all three refusals the wrapped master key and the lock stay as
  // they were.
  EXPECT_EQ(reset({{"securityAnswer", ""}}), failure("安全问题答案错误"));
  EXPECT_EQ(read(".tnk_master_key"), blob);
  EXPECT_EQ(call("cmd_is_unlocked"), success("false"));
}

// Verify and reset count wrong answers together, and never wait before refusing.
TEST_F(PasswordRecovery, AfterFiveWrongAnswersEvenTheRightOneWaitsFiveMinutes) {
  // Three wrong verifies and two wrong resets raise the single .tnk_answer_attempts counter to 5.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(verify("红色"), WRONG_ANSWER);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(reset({{"securityAnswer", "红色"}}), WRONG_ANSWER);
  EXPECT_EQ(read(".tnk_answer_attempts"), "5");
  const auto fifth = modified(".tnk_answer_attempts");

  clock_.set_now(fifth + seconds(299));
  EXPECT_EQ(verify(KNOWN_ANSWER), REFUSED);
  EXPECT_EQ(reset({{"securityAnswer", KNOWN_ANSWER}}), REFUSED);
  EXPECT_EQ(read(".tnk_answer_attempts"), "5");

  // Then one answer is tried; a wrong one refuses again from its own time.
  clock_.set_now(fifth + seconds(300));
  // After the wait, one wrong answer raises the counter to 6 and restarts the window from its own
  // modification time.
  EXPECT_EQ(verify("绿色"), WRONG_ANSWER);
  EXPECT_EQ(read(".tnk_answer_attempts"), "6");
  const auto sixth = modified(".tnk_answer_attempts");
  clock_.set_now(sixth + seconds(299));
  EXPECT_EQ(verify(KNOWN_ANSWER), REFUSED);

  clock_.set_now(sixth + seconds(300));
  write(".tnk_attempts", bytes_of("5"));
  // A right answer through reset clears both the answer counter and the password counter. The
  // empty sleep list shows that no wrong answer was made to wait.
  EXPECT_EQ(reset({{"securityAnswer", KNOWN_ANSWER}}), success("true"));
  EXPECT_FALSE(exists(".tnk_answer_attempts"));
  EXPECT_FALSE(exists(".tnk_attempts"));
  EXPECT_TRUE(clock_.sleeps().empty());
  expect_restart_unlocks_with(NEW_PASSWORD);
}

}  // namespace
}  // namespace tarnwick
