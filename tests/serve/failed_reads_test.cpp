// A read of the books that fails in the middle of a command (an I/O error, a page that fails
// its check) fails that command, or, where the failed read was not needed, leaves its answer
// exactly as over sound books: never a shorter list or zero figures.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "busy_books.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

constexpr int POSTINGS = 300;
constexpr std::size_t PAGE_SIZE = 4096;

struct ReadCommand {
  const char* name;
  nlohmann::json args;
};

const std::vector<ReadCommand>& read_commands() {
  static const std::vector<ReadCommand> commands = {
      {"cmd_get_transactions", nlohmann::json::object()},
      {"cmd_get_accounts", nlohmann::json::object()},
      {"cmd_get_dashboard", nlohmann::json::object()},
      {"cmd_get_trial_balance", nlohmann::json::object()},
      {"cmd_get_balance_sheet", {{"asOf", "2099-12-31"}}},
      {"cmd_get_income_summary", {{"from", "2025-01-01"}, {"to", "2099-12-31"}}},
  };
  return commands;
}

using Answer = std::pair<int, std::string>;

class FailedReads : public BusyBooks {
 protected:
  int postings() const override { return POSTINGS; }

  std::map<std::string, Answer> answers(Bridge& bridge) {
    std::map<std::string, Answer> out;
    for (const ReadCommand& command : read_commands()) {
      out[command.name] = bridge.call(command.name, command.args).value_or(Answer{0, ""});
    }
    return out;
  }

  // An error, or exactly the answer over sound books.
  static void expect_error_or_whole(const Answer& answer, const Answer& clean) {
    if (answer.first == 400) {
      auto text = nlohmann::json::parse(answer.second, nullptr, false);
      EXPECT_TRUE(text.is_string() && !text.get<std::string>().empty()) << answer.second;
    } else {
      EXPECT_EQ(answer, clean);
    }
  }
};

TEST_F(FailedReads, AnIoErrorAtAnyReadFailsTheCommandOrLeavesItsAnswerWhole) {
  Bridge bridge;
  unlock(bridge);
  const auto clean = answers(bridge);
  for (const auto& [name, answer] : clean) ASSERT_EQ(answer.first, 200) << name;

  for (const ReadCommand& command : read_commands()) {
    SCOPED_TRACE(command.name);
    int failed = 0;
    for (int k = 1;; ++k) {
      SCOPED_TRACE("pread64 #" + std::to_string(k));
      change_the_file();
      fail_reads(bridge, std::to_string(k));
      auto answer = bridge.call(command.name, command.args);
      bridge.untrace();
      ASSERT_TRUE(answer) << "the bridge died";
      EXPECT_EQ(read_bytes(log()).find("pwrite64("), std::string::npos) << "a read wrote";
      if (!injected()) {
        EXPECT_EQ(*answer, clean.at(command.name));
        break;
      }
      expect_error_or_whole(*answer, clean.at(command.name));
      if (answer->first == 400) ++failed;
    }
    EXPECT_GT(failed, 2);
  }
  // The connection serves the next calls as before.
  EXPECT_EQ(answers(bridge), clean);
}

// A fault that lasts: every command fails while it lasts, never with the cipher's "out of
// memory", and the first command once it has passed answers exactly as before. From the
// 1st read on, the first read of each command fails, outside the cipher, and the connection
// stays sound; from the 3rd, a page fails to read, and the next command finds the books
// unreadable when it opens them again, in the words of a start that cannot read them.
TEST_F(FailedReads, AFaultThatLastsFailsEachCommandAndTheFirstOneAfterItAnswersWhole) {
  Bridge bridge;
  unlock(bridge);
  const auto clean = answers(bridge);
  const std::string unreadable = "\"无法读取数据库文件：" + db_path() + ": ";
  for (const auto& [from, second_begins] :
       {std::pair<const char*, std::string>{"1+", "\""}, {"3+", unreadable}}) {
    for (const ReadCommand& command : read_commands()) {
      SCOPED_TRACE(std::string(command.name) + ", every pread64 from #" + from);
      change_the_file();
      fail_reads(bridge, from);
      auto first = bridge.call(command.name, command.args);
      auto second = bridge.call(command.name, command.args);
      bridge.untrace();
      ASSERT_TRUE(first && second) << "the bridge died";
      EXPECT_TRUE(injected());
      EXPECT_EQ(first->first, 400) << first->second;
      EXPECT_EQ(second->first, 400) << second->second;
      EXPECT_TRUE(second->second.starts_with(second_begins)) << second->second;
      for (const auto& [status, text] : {*first, *second}) {
        EXPECT_EQ(text.find("out of memory"), std::string::npos) << text;
      }
      EXPECT_EQ(bridge.call(command.name, command.args), clean.at(command.name));
    }
  }
}

// What may stand where the books or their key were, once they are moved away while the
// program runs: nothing, or a file that holds no encrypted books.
struct InPlaceOfTheBooks {
  const char* name;
  bool key_moved;                      // else the books
  std::optional<std::string> content;  // of the file put in their place
  std::string refusal;                 // the text, before the file's path
};

// A plaintext database, as an earlier version left its books.
std::string plaintext_books(const fs::path& scratch) {
  {
    auto conn = Connection::open(scratch.string());
    EXPECT_TRUE(conn && conn->execute_batch("CREATE TABLE notes (text TEXT);").has_value());
  }
  return read_bytes(scratch);
}

// Books or their key moved away, and then a read of the books that fails: what stands in
// their place is never opened as the books, nor written, nor made anew; every command
// fails, naming the file, until they are back, when the next command answers from them.
TEST_F(FailedReads, BooksOrTheirKeyGoneWhenAReadOfThemFailsAreRefusedUntilTheyAreBack) {
  Bridge bridge;
  unlock(bridge);
  const auto clean = answers(bridge);
  const fs::path away = dir().parent_path() / "away";
  const std::string plaintext = plaintext_books(dir().parent_path() / "plain.db");
  for (const InPlaceOfTheBooks& row : {
           InPlaceOfTheBooks{"no books", false, std::nullopt, "数据库文件不存在："},
           InPlaceOfTheBooks{"an empty file", false, "", "数据库文件未加密："},
           InPlaceOfTheBooks{"plaintext books", false, plaintext, "数据库文件未加密："},
           InPlaceOfTheBooks{"no key file", true, std::nullopt, "数据库密钥文件不存在："},
       }) {
    SCOPED_TRACE(row.name);
    const std::string moved = row.key_moved ? file(".tnk_dbkey") : db_path();
    change_the_file();
    fs::rename(moved, away);
    if (row.content) write_bytes(moved, *row.content);
    // The first read, of the change counter, lies outside the cipher: a page read must fail.
    fail_reads(bridge, "2+", row.key_moved ? fs::path(db_path()) : away);
    auto failed = bridge.call("cmd_get_transactions");
    bridge.untrace();
    ASSERT_TRUE(failed) << "the bridge died";
    EXPECT_TRUE(injected());
    EXPECT_EQ(failed->first, 400) << failed->second;

    const Answer refused{400, nlohmann::json(row.refusal + moved).dump()};
    for (const auto& [name, answer] : answers(bridge)) EXPECT_EQ(answer, refused) << name;
    EXPECT_EQ(bridge.call("cmd_post_transaction", posting("lost", 1)), refused);
    if (row.content) {
      EXPECT_EQ(read_bytes(moved), *row.content) << "what stood there was written";
    } else {
      EXPECT_FALSE(fs::exists(moved)) << "the file was made anew";
    }
    EXPECT_FALSE(fs::exists(db_path() + "-journal"));

    fs::rename(away, moved);
    EXPECT_EQ(answers(bridge), clean);
  }
}

TEST_F(FailedReads, APageThatFailsItsCheckFailsTheCommandsThatReadIt) {
  std::map<std::string, Answer> clean;
  {
    Bridge bridge;
    unlock(bridge);
    clean = answers(bridge);
  }
  const fs::path sound = dir().parent_path() / "sound.db";
  fs::copy_file(db_path(), sound);
  const std::size_t pages = fs::file_size(sound) / PAGE_SIZE;
  ASSERT_GT(pages, 20u);
  std::map<std::string, int> failed;
  // The first page holds the key's salt and the schema's root: books without it do not open.
  for (std::size_t page = 2; page <= pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    fs::copy_file(sound, db_path(), fs::copy_options::overwrite_existing);
    {
      std::fstream file(db_path(), std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>((page - 1) * PAGE_SIZE + PAGE_SIZE / 2));
      file.write(std::string(64, '\x5a').data(), 64);
    }
    Bridge bridge({}, true);
    if (!bridge.listening()) {
      // A damaged page of the schema stops the start, with its text.
      auto [status, text] = bridge.stop();
      EXPECT_NE(status, 0);
      EXPECT_FALSE(text.empty());
      continue;
    }
    unlock(bridge);
    for (const auto& [name, answer] : answers(bridge)) {
      SCOPED_TRACE(name);
      expect_error_or_whole(answer, clean.at(name));
      if (answer.first == 400) ++failed[name];
    }
  }
  for (const ReadCommand& command : read_commands()) {
    EXPECT_GT(failed[command.name], 0) << command.name;
  }

  fs::copy_file(sound, db_path(), fs::copy_options::overwrite_existing);
  Bridge bridge;
  unlock(bridge);
  EXPECT_EQ(answers(bridge), clean);
  auto listed = bridge.call("cmd_get_transactions");
  ASSERT_TRUE(listed && listed->first == 200);
  EXPECT_EQ(nlohmann::json::parse(listed->second).size(), POSTINGS + 1u);
}

}  // namespace
}  // namespace tarnwick
