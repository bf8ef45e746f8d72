// A posting or a void whose read of the books fails answers an error and leaves the books
// exactly as they were, or answers success with its whole change stored: never an error
// over a stored change. The next command answers from the books as they are.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "busy_books.hpp"

namespace tarnwick {
namespace {

using nlohmann::json;

struct WriteCase {
  const char* command;
  // The call's arguments, chosen from the books before it.
  std::function<json(const json& before)> args;
  // The books once the call has succeeded with this answer.
  std::function<json(json before, const json& answer)> changed;
};

const std::vector<WriteCase>& write_cases() {
  static const std::vector<WriteCase> cases = {
      {"cmd_post_transaction", [](const json&) { return posting("posted", 7.5); },
       [](json before, const json& answer) {
         before.insert(before.begin(), answer);
         return before;
       }},
      {"cmd_void_transaction",
       [](const json& before) {
         for (const json& t : before)
           if (!t["is_voided"]) return json{{"transactionId", t["id"]}};
         return json{};
       },
       [](json before, const json& answer) {
         for (json& t : before)
           if (t["id"] == answer["id"]) t["is_voided"] = true;
         return before;
       }},
  };
  return cases;
}

class FailedWrites : public BusyBooks {
 protected:
  int postings() const override { return 40; }
};

TEST_F(FailedWrites, AnIoErrorAtAnyReadLeavesTheBooksAsTheyWereOrTheWholeChangeStored) {
  json books;
  {
    Bridge bridge;
    unlock(bridge);
    for (const WriteCase& write : write_cases()) {
      SCOPED_TRACE(write.command);
      int failed = 0;
      for (int k = 1;; ++k) {
        SCOPED_TRACE("pread64 #" + std::to_string(k));
        change_the_file();
        const json before = transactions_on_disk();
        fail_reads(bridge, std::to_string(k));
        auto answer = bridge.call(write.command, write.args(before));
        bridge.untrace();
        ASSERT_TRUE(answer) << "the bridge died";
        auto next = bridge.call("cmd_get_transactions");
        ASSERT_TRUE(next) << "the bridge died";
        books = transactions_on_disk();
        if (answer->first == 200) {
          EXPECT_EQ(books, write.changed(before, json::parse(answer->second)));
        } else {
          EXPECT_EQ(answer->first, 400) << answer->second;
          EXPECT_EQ(books, before) << answer->second;
          ++failed;
        }
        EXPECT_EQ(next->first, 200) << next->second;
        EXPECT_EQ(json::parse(next->second), books);
        if (!injected()) {
          EXPECT_EQ(answer->first, 200) << answer->second;
          break;
        }
      }
      EXPECT_GT(failed, 2);
    }
  }

  // A start finds the books as the last command left them.
  Bridge restarted;
  unlock(restarted);
  auto listed = restarted.call("cmd_get_transactions");
  ASSERT_TRUE(listed && listed->first == 200);
  EXPECT_EQ(json::parse(listed->second), books);
}

}  // namespace
}  // namespace tarnwick
