#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "bridge.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"
#include "ledger/posting.hpp"
#include "support/data_dir.hpp"

namespace tarnwick {

inline const std::string NEW_PASSWORD = "20240101";

// A security question with its answer.
struct Recovery {
  std::string question;
  std::string answer;
};

inline const Recovery KNOWN_RECOVERY{KNOWN_QUESTION, KNOWN_ANSWER};

// Which outcome a flow's last answer names.
enum class Outcome { old_files, new_files, unknown };

// Books set up with the known password, question and answer and one posting, which a
// password flow works on; and the checks that they survived it.
// What a password flow starts from.
enum class Before {
  nothing,    // a first run: no key files, no books
  old_books,  // a first run over unencrypted books of an earlier version, with one posting
  set_up,     // books set up with the known password, question and answer, with one posting
};

class PasswordBooks : public DataDirTest {
 protected:
  void prepare(Before before) {
    std::filesystem::remove_all(dir());
    if (before == Before::nothing) return;
    if (before == Before::old_books) {
      std::filesystem::create_directories(dir());
      auto conn = Connection::open(db_path());
      ASSERT_TRUE(conn.has_value());
      Database books{Guarded<Connection>(std::move(*conn))};
      ASSERT_TRUE(init_schema(books).has_value());
      post_before(books);
      // An earlier version had not yet added this index and these columns, which the
      // next open adds.
      ASSERT_TRUE((*books.conn.lock())
                      ->execute_batch("DROP INDEX idx_accounts_parent_id;"
                                      "ALTER TABLE accounts DROP COLUMN notes_json;"
                                      "ALTER TABLE accounts DROP COLUMN account_subtype;")
                      .has_value());
      return;
    }
    prepare_set_up(true);
    auto books = open_encrypted(db_path(), key_text_of(KNOWN_MASTER_KEY));
    ASSERT_TRUE(books.has_value());
    post_before(*books);
  }

  void post_before(Database& books) {
    ASSERT_TRUE(post_transaction(**books.conn.lock(), "2024-01-01", "before",
                                 {{1, 5.0, 0.0, std::nullopt}, {7, 0.0, 5.0, std::nullopt}})
                    .has_value());
  }

  // Which of the two passwords opens the pair on disk.
  std::pair<bool, bool> passwords_that_open() {
    Bytes salt = bytes_of(read(".tnk_salt"));
    Bytes blob = bytes_of(read(".tnk_master_key"));
    bool old_opens = salt == KNOWN_SALT && unwrap_key(blob, KNOWN_PASSWORD_KEY).has_value();
    bool new_opens = unwrap_key(blob, derive_key(bytes_of(NEW_PASSWORD), salt)).has_value();
    return {old_opens, new_opens};
  }

  // The log of the strace that a case puts the bridge under, and whether it failed a call.
  std::string log() const { return (dir().parent_path() / "strace.log").string(); }
  bool injected() const { return read_bytes(log()).find("(INJECTED)") != std::string::npos; }

  // strace from the bridge's very start, failing the calls of one system call on one path
  // as `inject` says ("error=EIO:when=2").
  std::vector<std::string> failing_from_the_start(const std::filesystem::path& path,
                                                  const std::string& syscall,
                                                  const std::string& inject) const {
    return {"strace",
            "-f",
            "-qq",
            "-o",
            log(),
            "-P",
            path.string(),
            "-e",
            "trace=" + syscall,
            "-e",
            "inject=" + syscall + ":" + inject};
  }

  std::vector<std::string> memos(Bridge& bridge) {
    std::vector<std::string> out;
    auto listed = bridge.call("cmd_get_transactions");
    EXPECT_TRUE(listed && listed->first == 200);
    if (!listed || listed->first != 200) return out;
    for (const auto& t : nlohmann::json::parse(listed->second)) out.push_back(t["memo"]);
    return out;
  }

  // After a fresh start exactly one password opens the books, the one the outcome names
  // when it names one, with every posting; where a recovery goes with the new password,
  // the answer that goes with the one that opens passes both the verify and the reset.
  void expect_books_survived(Outcome outcome, const std::optional<Recovery>& new_recovery) {
    Bridge bridge;
    auto [old_opens, new_opens] = passwords_that_open();
    ASSERT_NE(old_opens, new_opens) << "old opens: " << old_opens << ", new opens: " << new_opens;
    EXPECT_TRUE(outcome != Outcome::old_files || old_opens) << "the flow answered an error";
    EXPECT_TRUE(outcome != Outcome::new_files || new_opens) << "the flow answered success";
    EXPECT_TRUE(
        bridge.succeeds("cmd_unlock", {{"password", old_opens ? KNOWN_PASSWORD : NEW_PASSWORD}}));
    EXPECT_EQ(memos(bridge), std::vector<std::string>{"before"});
    if (!new_recovery) return;
    const Recovery& recovery = old_opens ? KNOWN_RECOVERY : *new_recovery;
    auto verified =
        bridge.call("cmd_forgot_password_verify", {{"securityAnswer", recovery.answer}});
    EXPECT_EQ(verified, (std::pair{200, nlohmann::json(recovery.question).dump()}));
    EXPECT_TRUE(bridge.succeeds("cmd_forgot_password_reset", {{"securityAnswer", recovery.answer},
                                                              {"newPassword", "20230101"}}));
  }
};

}  // namespace tarnwick
