// The bridge failed at every step of the password flows, one point at a time: strace kills
// it, or fails the call with EIO or ENOSPC, at the K-th call of one system call by the
// thread that serves the calls, for every K until the calls get through. After each point
// a fresh start must find books that open with exactly one of the old and the new
// password, the one that the flow's answer names, with the answer that goes with it; a
// first set-up leaves either no password and the books untouched, or its own.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "crypto/digest.hpp"
#include "password_books.hpp"

namespace tarnwick {
namespace {

// No flow comes near this many calls of one kind; one that does is followed no further.
constexpr int MAX_POINTS = 200;

const Recovery NEW_RECOVERY{"新问题", "新答案"};

struct Flow {
  const char* name;
  Before before;
  std::vector<std::pair<std::string, nlohmann::json>> calls;
  std::optional<Recovery> new_recovery;  // what goes with the new password, when it writes one
  // Cases that share out the points of a flow with many, each taking every shards-th.
  int shards = 1;
};

void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

const nlohmann::json ENTRIES = {{1, 10.0, 0.0, nullptr}, {7, 0.0, 10.0, nullptr}};

enum class Fault { kill, io_error, disk_full };

class FailedBridge : public PasswordBooks,
                     public testing::WithParamInterface<std::tuple<Flow, const char*, Fault, int>> {
 protected:
  // Runs the flow's calls with the K-th call of the system call failed; nothing when no
  // call was failed, so no K further on can be.
  std::optional<Outcome> failed_at(const Flow& flow, const std::string& syscall, Fault fault,
                                   int k) {
    const std::string log = (dir().parent_path() / "strace.log").string();
    const std::string how = fault == Fault::kill       ? "signal=SIGKILL"
                            : fault == Fault::io_error ? "error=EIO"
                                                       : "error=ENOSPC";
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

  // The hash of the database file, or nothing when there is none.
  std::optional<std::string> books_file() const {
    if (!std::filesystem::exists(db_path())) return std::nullopt;
    return sha256_hex(read_bytes(db_path()));
  }

  // A first set-up cut short left either no password and the books as they were, only
  // after an error, and then a new set-up works; or its own password, which opens the
  // books with every posting, and its answer, which resets it. Either way the books keep
  // what is posted afterwards.
  void expect_set_up_absent_or_complete(Outcome outcome, Before before,
                                        const std::optional<std::string>& books_before) {
    std::vector<std::string> posted;
    if (before == Before::old_books) posted.push_back("before");
    {
      Bridge bridge;
      if (bridge.call("cmd_has_setup") == std::pair{200, std::string("false")}) {
        EXPECT_NE(outcome, Outcome::new_files) << "the set-up answered success";
        EXPECT_EQ(books_file(), books_before) << "the books changed without a password";
        ASSERT_TRUE(bridge.succeeds("cmd_set_password", {{"password", NEW_PASSWORD}}));
      } else {
        ASSERT_TRUE(bridge.succeeds("cmd_unlock", {{"password", NEW_PASSWORD}}));
        EXPECT_EQ(memos(bridge), posted);
        EXPECT_EQ(bridge.call("cmd_forgot_password_verify", {{"securityAnswer", "答案"}}),
                  (std::pair{200, nlohmann::json("问题").dump()}));
        EXPECT_TRUE(bridge.succeeds("cmd_forgot_password_reset",
                                    {{"securityAnswer", "答案"}, {"newPassword", NEW_PASSWORD}}));
      }
      ASSERT_TRUE(
          bridge.succeeds("cmd_post_transaction",
                          {{"date", "2024-06-01"}, {"memo", "after"}, {"entries", ENTRIES}}));
    }
    Bridge bridge;
    EXPECT_TRUE(bridge.succeeds("cmd_unlock", {{"password", NEW_PASSWORD}}));
    posted.insert(posted.begin(), "after");
    EXPECT_EQ(memos(bridge), posted);
  }
};

TEST_P(FailedBridge, LeavesTheOldOrTheNewPasswordWithItsAnswerAsTheAnswerSays) {
  const auto& [flow, syscall, fault, shard] = GetParam();
  int points = 0;
  for (int k = 1 + shard;; k += flow.shards) {
    SCOPED_TRACE(std::string(syscall) + " #" + std::to_string(k));
    prepare(flow.before);
    const auto books_before = books_file();
    auto outcome = failed_at(flow, syscall, fault, k);
    if (!outcome) break;
    ++points;
    if (flow.before == Before::set_up) {
      expect_books_survived(*outcome, flow.new_recovery);
    } else {
      expect_set_up_absent_or_complete(*outcome, flow.before, books_before);
    }
    if (HasFatalFailure()) break;
    if (k >= MAX_POINTS) {
      ADD_FAILURE() << "the flow has more than " << MAX_POINTS << " points";
      break;
    }
  }
  // Every flow renames, syncs, writes and removes something; no point would mean no strace.
  EXPECT_GT(points, 0);
}

const std::vector<std::pair<std::string, nlohmann::json>> FIRST_SET_UP_CALLS = {
    {"cmd_set_password",
     {{"password", NEW_PASSWORD}, {"securityQuestion", "问题"}, {"securityAnswer", "答案"}}}};
const Flow FIRST_SET_UP{"first_set_up", Before::nothing, FIRST_SET_UP_CALLS, std::nullopt};
// The migration commits each table of the old books on its own: well over a hundred
// writes, and many opens, syncs and removals; shared out so that each case stays short on
// a machine of two busy cores.
constexpr int OLD_BOOKS_SHARDS = 6;
const Flow FIRST_SET_UP_OVER_OLD_BOOKS{"first_set_up_over_old_books", Before::old_books,
                                       FIRST_SET_UP_CALLS, std::nullopt, OLD_BOOKS_SHARDS};
const Flow SET_UP_AGAIN{"set_up_again",
                        Before::set_up,
                        {{"cmd_unlock", {{"password", KNOWN_PASSWORD}}},
                         {"cmd_set_password",
                          {{"password", NEW_PASSWORD},
                           {"securityQuestion", NEW_RECOVERY.question},
                           {"securityAnswer", " " + NEW_RECOVERY.answer + " "}}}},
                        NEW_RECOVERY};
const Flow CHANGE{
    "change",
    Before::set_up,
    {{"cmd_change_password", {{"currentPassword", KNOWN_PASSWORD}, {"newPassword", NEW_PASSWORD}}}},
    std::nullopt};
const Flow RESET{"reset",
                 Before::set_up,
                 {{"cmd_forgot_password_reset",
                   {{"securityAnswer", KNOWN_ANSWER},
                    {"newPassword", NEW_PASSWORD},
                    {"newSecurityQuestion", NEW_RECOVERY.question},
                    {"newSecurityAnswer", NEW_RECOVERY.answer}}}},
                 NEW_RECOVERY};

std::string case_name(const auto& info) {
  const auto& [flow, syscall, fault, shard] = info.param;
  std::string name = std::string(flow.name) + "_" + syscall;
  if (flow.shards > 1) name += "_" + std::to_string(shard + 1) + "of" + std::to_string(flow.shards);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Killed, FailedBridge,
                         testing::Combine(testing::Values(FIRST_SET_UP, SET_UP_AGAIN, CHANGE,
                                                          RESET),
                                          testing::Values("rename", "fsync", "unlink"),
                                          testing::Values(Fault::kill), testing::Values(0)),
                         [](const auto& info) { return case_name(info); });

INSTANTIATE_TEST_SUITE_P(FailedWithEIO, FailedBridge,
                         testing::Combine(testing::Values(SET_UP_AGAIN, CHANGE, RESET),
                                          testing::Values("fsync", "rename", "write", "unlink"),
                                          testing::Values(Fault::io_error), testing::Values(0)),
                         [](const auto& info) { return case_name(info); });

// A first set-up also opens, writes and syncs the books themselves, which the database
// engine writes with pwrite64.
constexpr const char* FIRST_SET_UP_CALLS_FAILED[] = {"openat", "fsync",    "rename",
                                                     "write",  "pwrite64", "unlink"};

INSTANTIATE_TEST_SUITE_P(FirstSetUpFailedWithEIO, FailedBridge,
                         testing::Combine(testing::Values(FIRST_SET_UP),
                                          testing::ValuesIn(FIRST_SET_UP_CALLS_FAILED),
                                          testing::Values(Fault::io_error), testing::Values(0)),
                         [](const auto& info) { return case_name(info); });

INSTANTIATE_TEST_SUITE_P(FirstSetUpOnAFullDisk, FailedBridge,
                         testing::Combine(testing::Values(FIRST_SET_UP),
                                          testing::Values("write", "pwrite64"),
                                          testing::Values(Fault::disk_full), testing::Values(0)),
                         [](const auto& info) { return case_name(info); });

INSTANTIATE_TEST_SUITE_P(KilledOverOldBooks, FailedBridge,
                         testing::Combine(testing::Values(FIRST_SET_UP_OVER_OLD_BOOKS),
                                          testing::Values("rename", "fsync", "unlink"),
                                          testing::Values(Fault::kill),
                                          testing::Range(0, OLD_BOOKS_SHARDS)),
                         [](const auto& info) { return case_name(info); });

INSTANTIATE_TEST_SUITE_P(FailedWithEIOOverOldBooks, FailedBridge,
                         testing::Combine(testing::Values(FIRST_SET_UP_OVER_OLD_BOOKS),
                                          testing::ValuesIn(FIRST_SET_UP_CALLS_FAILED),
                                          testing::Values(Fault::io_error),
                                          testing::Range(0, OLD_BOOKS_SHARDS)),
                         [](const auto& info) { return case_name(info); });

INSTANTIATE_TEST_SUITE_P(OnAFullDiskOverOldBooks, FailedBridge,
                         testing::Combine(testing::Values(FIRST_SET_UP_OVER_OLD_BOOKS),
                                          testing::Values("write", "pwrite64"),
                                          testing::Values(Fault::disk_full),
                                          testing::Range(0, OLD_BOOKS_SHARDS)),
                         [](const auto& info) { return case_name(info); });

}  // namespace
}  // namespace tarnwick
