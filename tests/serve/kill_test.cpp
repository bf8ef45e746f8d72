// The bridge killed at every step of the set-up, the change and the reset: strace kills it
// at the K-th rename, fsync or unlink of the thread that serves the call, for every K
// until the call gets through. After each kill a fresh start must find books that open
// with exactly one of the old and the new password and hold every posting made before.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"
#include "ledger/posting.hpp"
#include "support/child_process.hpp"
#include "support/data_dir.hpp"

namespace tarnwick {
namespace {

const std::string NEW_PASSWORD = "20240101";

std::vector<std::string> this_environment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  return env;
}

std::vector<std::string> bridge_command(std::vector<std::string> tracing) {
  for (const char* arg : {TARNWICK_SERVE_PATH, "--port", "0"}) tracing.emplace_back(arg);
  return tracing;
}

// The bridge over the test's data home, optionally under strace, in a process group of
// its own that ends with it.
class Bridge {
 public:
  explicit Bridge(std::vector<std::string> tracing = {})
      : process_(bridge_command(std::move(tracing)), this_environment(),
                 PIPE_STDOUT | OWN_PROCESS_GROUP) {
    const std::string line = process_.first_line();
    const std::string prefix = "listening on http://127.0.0.1:";
    EXPECT_TRUE(line.starts_with(prefix)) << "the bridge did not start: " << line;
    if (!line.starts_with(prefix)) return;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(line.substr(prefix.size())));
    // One connection, so every call is served by the one thread that strace counts on.
    client_->set_keep_alive(true);
    client_->set_read_timeout(60);
  }

  // The answer's status and body; nothing when the bridge died before answering.
  std::optional<std::pair<int, std::string>> call(const std::string& command,
                                                  const nlohmann::json& args = {}) {
    if (!client_) return std::nullopt;
    auto result = client_->Post("/invoke/" + command, args.is_null() ? "{}" : args.dump(),
                                "application/json");
    if (!result) return std::nullopt;
    return std::pair{result->status, result->body};
  }
  bool succeeds(const std::string& command, const nlohmann::json& args = {}) {
    auto answer = call(command, args);
    EXPECT_TRUE(answer) << command << ": no answer";
    return answer && answer->first == 200;
  }

 private:
  ChildProcess process_;
  std::unique_ptr<httplib::Client> client_;
};

struct Flow {
  const char* name;
  bool books_before;  // set up with the known password and one posting, or nothing at all
  std::vector<std::pair<std::string, nlohmann::json>> calls;
};

void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

const nlohmann::json ENTRIES = {{1, 10.0, 0.0, nullptr}, {7, 0.0, 10.0, nullptr}};

class KilledBridge : public DataDirTest,
                     public testing::WithParamInterface<std::tuple<Flow, const char*>> {
 protected:
  void prepare(bool books_before) {
    std::filesystem::remove_all(dir());
    if (!books_before) return;
    prepare_set_up(true);
    auto books = open_encrypted(db_path(), key_text_of(KNOWN_MASTER_KEY));
    ASSERT_TRUE(books.has_value());
    ASSERT_TRUE(post_transaction(**books->conn.lock(), "2024-01-01", "before",
                                 {{1, 5.0, 0.0, std::nullopt}, {7, 0.0, 5.0, std::nullopt}})
                    .has_value());
  }

  // Runs the flow's calls under strace killing at the K-th call of the syscall; false
  // when they all got through, so no K further on can kill them.
  bool killed_at(const Flow& flow, const char* syscall, int k) {
    std::string when = std::to_string(k);
    Bridge bridge({"strace", "-f", "-qq", "-o", "/dev/null", "-e", std::string("trace=") + syscall,
                   "-e", std::string("inject=") + syscall + ":signal=SIGKILL:when=" + when});
    for (const auto& [command, args] : flow.calls) {
      auto answer = bridge.call(command, args);
      if (!answer) return true;
      EXPECT_EQ(answer->first, 200) << command << ": " << answer->second;
    }
    return false;
  }

  // Which of the two passwords opens the pair that the start leaves.
  std::pair<bool, bool> passwords_that_open() {
    Bytes salt = bytes_of(read(".tnk_salt"));
    Bytes blob = bytes_of(read(".tnk_master_key"));
    bool old_opens = salt == KNOWN_SALT && unwrap_key(blob, KNOWN_PASSWORD_KEY).has_value();
    bool new_opens = unwrap_key(blob, derive_key(bytes_of(NEW_PASSWORD), salt)).has_value();
    return {old_opens, new_opens};
  }

  std::vector<std::string> memos(Bridge& bridge) {
    std::vector<std::string> out;
    auto listed = bridge.call("cmd_get_transactions");
    EXPECT_TRUE(listed && listed->first == 200);
    if (!listed || listed->first != 200) return out;
    for (const auto& t : nlohmann::json::parse(listed->second)) out.push_back(t["memo"]);
    return out;
  }

  void expect_books_survived(const Flow& flow) {
    if (!flow.books_before) return expect_set_up_absent_or_complete();
    Bridge bridge;
    auto [old_opens, new_opens] = passwords_that_open();
    ASSERT_NE(old_opens, new_opens) << "old opens: " << old_opens << ", new opens: " << new_opens;
    EXPECT_TRUE(
        bridge.succeeds("cmd_unlock", {{"password", old_opens ? KNOWN_PASSWORD : NEW_PASSWORD}}));
    EXPECT_EQ(memos(bridge), std::vector<std::string>{"before"});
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

TEST_P(KilledBridge, LeavesBooksThatOpenWithTheOldOrTheNewPassword) {
  const auto& [flow, syscall] = GetParam();
  int kills = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE(std::string(syscall) + " #" + std::to_string(k));
    prepare(flow.books_before);
    if (!killed_at(flow, syscall, k)) break;
    ++kills;
    expect_books_survived(flow);
    if (HasFatalFailure() || k == 100) break;
  }
  // Every flow renames, syncs and removes something; no kill would mean no strace.
  EXPECT_GT(kills, 0);
}

const Flow FLOWS[] = {
    {"first_set_up",
     false,
     {{"cmd_set_password",
       {{"password", NEW_PASSWORD}, {"securityQuestion", "问题"}, {"securityAnswer", "答案"}}}}},
    {"set_up_again",
     true,
     {{"cmd_unlock", {{"password", KNOWN_PASSWORD}}},
      {"cmd_set_password", {{"password", NEW_PASSWORD}}}}},
    {"change",
     true,
     {{"cmd_change_password",
       {{"currentPassword", KNOWN_PASSWORD}, {"newPassword", NEW_PASSWORD}}}}},
    {"reset",
     true,
     {{"cmd_forgot_password_reset",
       {{"securityAnswer", KNOWN_ANSWER},
        {"newPassword", NEW_PASSWORD},
        {"newSecurityQuestion", "新问题"},
        {"newSecurityAnswer", "新答案"}}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, KilledBridge,
                         testing::Combine(testing::ValuesIn(FLOWS),
                                          testing::Values("rename", "fsync", "unlink")),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param);
                         });

}  // namespace
}  // namespace tarnwick
