#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "ledger/dates.hpp"
#include "ledger/reads.hpp"
#include "ledger/serialize.hpp"
#include "password_books.hpp"

namespace tarnwick {

// The arguments of a posting of `amount` from income to the bank.
inline nlohmann::json posting(const std::string& memo, double amount) {
  return {{"date", "2026-01-02"},
          {"memo", memo},
          {"entries",
           {{{"account_id", 2}, {"debit_amount", amount}, {"credit_amount", 0}},
            {{"account_id", 8}, {"debit_amount", 0}, {"credit_amount", amount}}}}};
}

// Books set up with the known password and many postings over nested accounts of every
// type, some voided, a third dated today so that the month's figures move; and the means
// to fail the bridge's reads of them.
class BusyBooks : public PasswordBooks {
 protected:
  virtual int postings() const = 0;

  void SetUp() override {
    prepare(Before::set_up);
    auto books = open_encrypted(db_path(), key_text_of(KNOWN_MASTER_KEY));
    ASSERT_TRUE(books.has_value()) << books.error();
    auto conn = books->conn.lock();
    ASSERT_TRUE(conn.has_value());
    Connection& c = **conn;
    ASSERT_TRUE(c.execute_batch("PRAGMA synchronous = OFF;"
                                "INSERT INTO accounts (code, name, type, parent_id) VALUES "
                                "('1001', 'Wallet', 'asset', 1);"
                                "INSERT INTO accounts (code, name, type, parent_id) VALUES "
                                "('100101', 'Coins', 'asset', last_insert_rowid());"
                                "INSERT INTO accounts (code, name, type, parent_id) VALUES "
                                "('5001', 'Lunch', 'expense', 10);")
                    .has_value());
    const std::int64_t coins = c.last_insert_rowid() - 1;
    const std::int64_t lunch = c.last_insert_rowid();
    const std::string today = format_date(clock().today());
    const std::vector<std::pair<std::int64_t, std::int64_t>> pairs = {
        {coins, 8}, {lunch, 5}, {2, 7}, {11, 1}, {coins, 4}};
    for (int i = 0; i < postings(); ++i) {
      const auto [debited, credited] = pairs[i % pairs.size()];
      const std::string date = i % 3 == 0 ? today : "2025-0" + std::to_string(1 + i % 9) + "-15";
      auto posted = post_transaction(
          c, date, "posting " + std::to_string(i),
          {{debited, 10.0 + i, 0.0, std::nullopt}, {credited, 0.0, 10.0 + i, std::nullopt}});
      ASSERT_TRUE(posted.has_value()) << posted.error();
      if (i % 10 == 0) {
        ASSERT_TRUE(void_transaction(c, posted->id).has_value());
      }
    }
  }

  void unlock(Bridge& bridge) {
    ASSERT_TRUE(bridge.succeeds("cmd_unlock", {{"password", KNOWN_PASSWORD}}));
  }

  // A write by another connection makes the bridge read the books afresh at its next
  // command, instead of from the pages it keeps from the last one.
  void change_the_file() {
    auto books = open_encrypted(db_path(), key_text_of(KNOWN_MASTER_KEY));
    ASSERT_TRUE(books.has_value()) << books.error();
    ASSERT_TRUE((*books->conn.lock())
                    ->execute_batch("PRAGMA user_version = " + std::to_string(++changes_))
                    .has_value());
  }

  // Fails the bridge's reads of the books as `inject` says ("when=3+") until `untrace`,
  // writing what strace saw of the reads and writes of the books to `log()`.
  void fail_reads(Bridge& bridge, const std::string& when,
                  const std::filesystem::path& books = {}) {
    write_bytes(log(), "");
    bridge.trace({"-o", log(), "-P", books.empty() ? db_path() : books.string(), "-e",
                  "trace=pread64,pwrite64", "-e", "inject=pread64:error=EIO:when=" + when});
  }

  // Every transaction with its lines, newest first, as a start would find them in the file.
  nlohmann::json transactions_on_disk() {
    auto books = open_encrypted(db_path(), key_text_of(KNOWN_MASTER_KEY));
    EXPECT_TRUE(books.has_value()) << books.error();
    if (!books) return nullptr;
    auto listed = list_transactions(**books->conn.lock(), std::nullopt, false);
    EXPECT_TRUE(listed.has_value()) << listed.error();
    nlohmann::json out = nlohmann::json::array();
    for (const Transaction& transaction : listed.value_or(std::vector<Transaction>{})) {
      std::string text;
      serialize_transaction(text, transaction);
      out.push_back(nlohmann::json::parse(text));
    }
    return out;
  }

 private:
  int changes_ = 0;
};

}  // namespace tarnwick
