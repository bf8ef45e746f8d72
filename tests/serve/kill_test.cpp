// The bridge failed at every step of the password flows, one point at a time: strace kills
// it, or fails the call with EIO, at the K-th call of one system call by the thread that
// serves the calls, for every K until the calls get through. After each point a fresh
// start must find books that open with exactly one of the old and the new password, the
// one that the flow's answer names, with the answer that goes with it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "password_books.hpp"

namespace tarnwick {
namespace {

// No flow comes near this many calls of one kind; one that does is followed no further.
constexpr int MAX_POINTS = 100;

const Recovery NEW_RECOVERY{"新问题", "新答案"};

struct Flow {
  const char* name;
  bool books_before;  // set up with the known password and one posting, or nothing at all
  std::vector<std::pair<std::string, nlohmann::json>> calls;
  std::optional<Recovery> new_recovery;  // what goes with the new password, when it writes one
};

void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

const nlohmann::json ENTRIES = {{1, 10.0, 0.0, nullptr}, {7, 0.0, 10.0, nullptr}};

enum class Fault { kill, error };

class FailedBridge : public PasswordBooks,
                     public testing::WithParamInterface<std::tuple<Flow, const char*, Fault>> {
 protected:
  // Runs the flow's calls with the K-th call of the system call failed; nothing when no
  // call was failed, so no K further on can be.
  std::optional<Outcome> failed_at(const Flow& flow, const std::string& syscall, Fault fault,
                                   int k) {
    const std::string log = (dir().parent_path() / "strace.log").string();
    const std::string how = fault == Fault::kill ? "signal=SIGKILL" : "error=EIO";
    std::optional<std::pair<int, std::string>> answer;
    {
      Bridge bridge;
      bridge.trace({"-o", log, "-e", "trace=" + syscall, "-e",
                    "inject=" + syscall + ":" + how + ":when=" + std::to_string(k)});
      for (const auto& [command, args] : flow.calls) {
        answer = bridge.call(command, args);
        if (!answer) return Outcome::unknown;
        if (fault == Fault::kill) {
          EXPECT_EQ(answer->first, 200) << command << ": " << answer->second;
        }
      }
    }
    if (read_bytes(log).find("(INJECTED)") == std::string::npos) return std::nullopt;
    return answer->first == 200 ? Outcome::new_files : Outcome::old_files;
  }

  // A first set-up cut short either left a password that opens its books, or none, and
  // then a new set-up works; either way the books keep what is posted afterwards.
  void expect_set_up_absent_or_complete() {
    {
      Bridge bridge;
      if (!bridge.succeeds("cmd_unlock", {{"password", NEW_PASSWORD}})) {
        ASSERT_TRUE(bridge.succeeds("cmd_set_password", {{"password", NEW_PASSWORD}}));
      }
      ASSERT_TRUE(
          bridge.succeeds("cmd_post_transaction",
                          {{"date", "2024-06-01"}, {"memo", "after"}, {"entries", ENTRIES}}));
    }
    Bridge bridge;
    EXPECT_TRUE(bridge.succeeds("cmd_unlock", {{"password", NEW_PASSWORD}}));
    EXPECT_EQ(memos(bridge), std::vector<std::string>{"after"});
  }
};

TEST_P(FailedBridge, LeavesTheOldOrTheNewPasswordWithItsAnswerAsTheAnswerSays) {
  const auto& [flow, syscall, fault] = GetParam();
  int points = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE(std::string(syscall) + " #" + std::to_string(k));
    prepare(flow.books_before);
    auto outcome = failed_at(flow, syscall, fault, k);
    if (!outcome) break;
    ++points;
    if (flow.books_before) {
      expect_books_survived(*outcome, flow.new_recovery);
    } else {
      expect_set_up_absent_or_complete();
    }
    if (HasFatalFailure()) break;
    if (k == MAX_POINTS) {
      ADD_FAILURE() << "the flow has more than " << MAX_POINTS << " points";
      break;
    }
  }
  // Every flow renames, syncs, writes and removes something; no point would mean no strace.
  EXPECT_GT(points, 0);
}

const Flow FIRST_SET_UP{
    "first_set_up",
    false,
    {{"cmd_set_password",
      {{"password", NEW_PASSWORD}, {"securityQuestion", "问题"}, {"securityAnswer", "答案"}}}},
    std::nullopt};
const Flow SET_UP_AGAIN{"set_up_again",
                        true,
                        {{"cmd_unlock", {{"password", KNOWN_PASSWORD}}},
                         {"cmd_set_password",
                          {{"password", NEW_PASSWORD},
                           {"securityQuestion", NEW_RECOVERY.question},
                           {"securityAnswer", " " + NEW_RECOVERY.answer + " "}}}},
                        NEW_RECOVERY};
const Flow CHANGE{
    "change",
    true,
    {{"cmd_change_password", {{"currentPassword", KNOWN_PASSWORD}, {"newPassword", NEW_PASSWORD}}}},
    std::nullopt};
const Flow RESET{"reset",
                 true,
                 {{"cmd_forgot_password_reset",
                   {{"securityAnswer", KNOWN_ANSWER},
                    {"newPassword", NEW_PASSWORD},
                    {"newSecurityQuestion", NEW_RECOVERY.question},
                    {"newSecurityAnswer", NEW_RECOVERY.answer}}}},
                 NEW_RECOVERY};

std::string case_name(const auto& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(
    Killed, FailedBridge,
    testing::Combine(testing::Values(FIRST_SET_UP, SET_UP_AGAIN, CHANGE, RESET),
                     testing::Values("rename", "fsync", "unlink"), testing::Values(Fault::kill)),
    [](const auto& info) { return case_name(info); });

INSTANTIATE_TEST_SUITE_P(FailedWithEIO, FailedBridge,
                         testing::Combine(testing::Values(SET_UP_AGAIN, CHANGE, RESET),
                                          testing::Values("fsync", "rename", "write", "unlink"),
                                          testing::Values(Fault::error)),
                         [](const auto& info) { return case_name(info); });

}  // namespace
}  // namespace tarnwick
