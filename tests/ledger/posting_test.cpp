/*
 * Exercises posting and voiding of ledger transactions through the Books fixture, which supplies
 * the connection, seeded accounts found by code, and helpers such as debit, credit, post, count
 * and execute. Each posting test calls post_transaction with a date, memo and lines, then checks
 * either the transaction it answers, re-read from storage, or the exact error string, which joins
 * a fixed prefix to the engine's message. Failure tests plant a trigger, a pending BEGIN or a
 * shadowing view so that one step fails, then check that no rows of the attempt remain. The last
 * test repeats this on an encrypted file that is reopened from disk.
 */
#include "ledger/posting.hpp"

#include <gtest/gtest.h>

#include "ledger/books.hpp"
#include "support/temp_dir.hpp"
#include "support/user_locale.hpp"

namespace tarnwick {
namespace {

using Posting = Books;

// The date is stored as given even when it is not a real date, and a line's memo keeps absent
// apart from empty: the credit helper gives no memo, while the third line passes an empty one.
TEST_F(Posting, AnswersTheStoredTransactionWithItsLinesInOrder) {
  const std::int64_t cash = id_of("1000");
  const std::int64_t food = id_of("5000");
  const std::int64_t card = id_of("2100");
  auto posted = post_transaction(
      conn(), "not a date", "",
      {EntryInput{food, 30.5, 0.0, "lunch"}, credit(card, 20.5), EntryInput{cash, 0.0, 10.0, ""}});
  ASSERT_TRUE(posted.has_value()) << posted.error();

  EXPECT_EQ(posted->date, "not a date");
  EXPECT_EQ(posted->memo, "");
  EXPECT_FALSE(posted->is_voided);
  ASSERT_TRUE(posted->created_at.has_value());
  // Only the length of the timestamp is checked, against a sample in year-month-day
  // hours:minutes:seconds form, because its value depends on the clock.
  EXPECT_EQ(posted->created_at->size(), std::string("2025-01-02 03:04:05").size());
  ASSERT_EQ(posted->entries.size(), 3u);
  const Entry& first = posted->entries[0];
  EXPECT_EQ(first.transaction_id, posted->id);
  EXPECT_EQ(first.account_id, food);
  EXPECT_EQ(first.account_name, "餐饮支出");
  EXPECT_EQ(first.debit_amount, 30.5);
  EXPECT_EQ(first.credit_amount, 0.0);
  EXPECT_EQ(first.memo, "lunch");
  EXPECT_EQ(posted->entries[1].account_name, "信用卡");
  EXPECT_EQ(posted->entries[1].memo, std::nullopt);
  EXPECT_EQ(posted->entries[2].memo, "");
  // Entry ids rise in the order the lines were given, so the answer lists the lines in input
  // order.
  EXPECT_LT(posted->entries[0].id, posted->entries[1].id);
  EXPECT_LT(posted->entries[1].id, posted->entries[2].id);

  // A later posting gets a larger id even though its date is earlier, so ids follow posting order,
  // not dates.
  auto later = post_transaction(conn(), "2020-01-01", "m", {debit(cash, 1), credit(card, 1)});
  ASSERT_TRUE(later.has_value());
  EXPECT_GT(later->id, posted->id);
}

// One row of the validation table; name labels any failure in the test output.
struct LinesCase {
  const char* name;
  std::vector<EntryInput> lines;
  const char* error;  // nullptr: accepted
};

TEST_F(Posting, ChecksTheLinesInOrderEmptyThenBalanceThenEachLine) {
  const std::int64_t a = id_of("1000");
  const std::int64_t b = id_of("3100");
  // The tolerance is 0.001, and a difference equal to it passes: a lone debit of 0.001 posts. The
  // difference 1.002 - 1 exceeds it, yet prints as 0.00 because the message rounds to two places.
  // 1e308 + 1e308 overflows to inf, inf - inf is nan, and a nan difference is rejected. Near 1e17
  // adjacent doubles are 16 apart, so 1e17 + 2.5 rounds to 1e17: both totals print alike while the
  // difference still shows the 2.50 the lines hold.
  const std::vector<LinesCase> cases = {
      {"no lines", {}, "分录不能为空"},
      {"within tolerance", {debit(a, 1.001), credit(b, 1)}, nullptr},
      {"exactly the tolerance", {debit(a, 0.001)}, nullptr},
      {"beyond tolerance",
       {debit(a, 1.002), credit(b, 1)},
       "借贷不平衡：借方 1.00，贷方 1.00，差额 0.00"},
      {"short of credits",
       {debit(a, 100), credit(b, 90)},
       "借贷不平衡：借方 100.00，贷方 90.00，差额 10.00"},
      {"short of debits",
       {debit(a, 90), credit(b, 100.25)},
       "借贷不平衡：借方 90.00，贷方 100.25，差额 -10.25"},
      {"both sides on one line", {EntryInput{a, 50, 50, std::nullopt}}, nullptr},
      {"balance is tested before sign",
       {debit(a, 10), credit(b, -10)},
       "借贷不平衡：借方 10.00，贷方 -10.00，差额 20.00"},
      {"balanced but negative", {debit(a, 10), debit(b, -10)}, "借贷金额不能为负数"},
      {"a line of zeros", {debit(a, 10), debit(b, 0), credit(a, 10)}, "每行至少有一个金额不为零"},
      {"the first faulty line decides",
       {debit(a, 0), debit(b, -10), credit(a, -10)},
       "每行至少有一个金额不为零"},
      {"negative zero is zero", {EntryInput{a, 5, -0.0, std::nullopt}, credit(b, 5)}, nullptr},
      {"totals beyond the largest double",
       {debit(a, 1e308), debit(a, 1e308), credit(b, 1e308), credit(b, 1e308)},
       "借贷不平衡：借方 inf，贷方 inf，差额 nan"},
      {"unequal totals beyond the largest double",
       {debit(a, 1e308), debit(a, 1e308), credit(b, 1.7e308), credit(b, 1.7e308)},
       "借贷不平衡：借方 inf，贷方 inf，差额 nan"},
      {"a small line beside a large one",
       {EntryInput{a, 1e17, 1e17, std::nullopt}, credit(b, 2.5)},
       "借贷不平衡：借方 100000000000000000.00，贷方 100000000000000000.00，差额 -2.50"},
      {"small lines that add up beside a large one",
       {debit(a, 1e17), debit(a, 1.25), debit(a, 1.25), credit(b, 1e17)},
       "借贷不平衡：借方 100000000000000000.00，贷方 100000000000000000.00，差额 2.50"},
      {"a total that only balances exactly, of lines above the limit",
       {debit(a, 1e17), debit(a, 2.5), credit(b, 2.5), credit(b, 1e17)},
       "借贷金额不能超过 999999999999.99"},
      {"lines at the limit", {debit(a, 999999999999.99), credit(b, 999999999999.99)}, nullptr},
      {"a debit above the limit",
       {debit(a, 1e12), credit(b, 6e11), credit(b, 4e11)},
       "借贷金额不能超过 999999999999.99"},
      {"a credit above the limit",
       {debit(a, 6e11), debit(a, 6e11), credit(b, 1.2e12)},
       "借贷金额不能超过 999999999999.99"},
      {"balanced lines near the largest double",
       {debit(a, 1e308), credit(b, 1e308)},
       "借贷金额不能超过 999999999999.99"},
      {"a faulty line before one above the limit decides",
       {debit(a, 0), debit(b, 1e12), credit(a, 1e12)},
       "每行至少有一个金额不为零"},
  };
  // Every rejected case must leave the transaction count as it was, so a refused posting writes no
  // row.
  for (const auto& c : cases) {
    const std::string before = count("transactions");
    auto posted = post_transaction(conn(), "2025-01-01", "", c.lines);
    if (c.error == nullptr) {
      EXPECT_TRUE(posted.has_value()) << c.name << ": " << posted.error();
    } else {
      ASSERT_FALSE(posted.has_value()) << c.name;
      EXPECT_EQ(posted.error(), c.error) << c.name;
      EXPECT_EQ(count("transactions"), before) << c.name;
    }
  }
}

TEST_F(Posting, WritesTheImbalanceTheSameUnderAUserLocale) {
  // German formatting writes decimal commas, yet the message must keep points, so the amounts are
  // formatted without regard to the process locale.
  ScopedUserLocale german("de_DE.UTF-8");
  // If the locale is not installed the test stops here instead of passing without checking
  // anything.
  ASSERT_TRUE(german.active());
  auto posted = post_transaction(conn(), "2025-01-01", "",
                                 {debit(id_of("1000"), 100), credit(id_of("3100"), 90.5)});
  ASSERT_FALSE(posted.has_value());
  EXPECT_EQ(posted.error(), "借贷不平衡：借方 100.00，贷方 90.50，差额 9.50");
}

// Account 999 does not exist, so the second line breaks the foreign key; both counts at zero show
// that the transaction row and the first line were undone with it.
TEST_F(Posting, RollsBackWhenASecondLineFails) {
  auto posted =
      post_transaction(conn(), "2025-01-01", "x", {debit(id_of("1000"), 5), credit(999, 5)});
  ASSERT_FALSE(posted.has_value());
  EXPECT_EQ(posted.error(), "插入分录失败: FOREIGN KEY constraint failed");
  EXPECT_EQ(count("transactions"), "0");
  EXPECT_EQ(count("entries"), "0");
}

TEST_F(Posting, ReportsATransactionThatCannotBegin) {
  // A transaction left open on the connection makes the posting's own BEGIN fail with the engine's
  // message.
  execute(conn(), "BEGIN");
  auto posted = post_transaction(conn(), "2025-01-01", "", {debit(1, 5), credit(2, 5)});
  ASSERT_FALSE(posted.has_value());
  EXPECT_EQ(posted.error(), "开始数据库事务失败: cannot start a transaction within a transaction");
}

TEST_F(Posting, ReportsATransactionRowThatCannotBeInserted) {
  // The trigger aborts every insert into transactions with the text closed, which the error
  // carries after its prefix.
  execute(conn(),
          "CREATE TRIGGER refuse BEFORE INSERT ON transactions BEGIN "
          "SELECT RAISE(ABORT, 'closed'); END");
  auto posted = post_transaction(conn(), "2025-01-01", "", {debit(1, 5), credit(2, 5)});
  ASSERT_FALSE(posted.has_value());
  EXPECT_EQ(posted.error(), "插入事务失败: closed");
}

TEST_F(Posting, AFailedRereadStoresNothing) {
  // The stored row cannot be read back: its flag no longer fits in 32 bits.
  execute(conn(),
          "CREATE TRIGGER spoil AFTER INSERT ON transactions BEGIN "
          "UPDATE transactions SET is_voided = 4294967296 WHERE id = NEW.id; END");
  auto posted = post_transaction(conn(), "2025-01-01", "", {debit(1, 5), credit(2, 5)});
  ASSERT_FALSE(posted.has_value());
  // Index 3 is is_voided in the re-read's column order. Both counts at zero show that the re-read
  // runs inside the posting's transaction and that its failure undoes the inserts.
  EXPECT_EQ(posted.error(), "查询事务失败: Integer 4294967296 out of range at index 3");
  EXPECT_EQ(count("transactions"), "0");
  EXPECT_EQ(count("entries"), "0");
}

TEST_F(Posting, VoidingSetsTheFlagKeepsTheLinesAndCanBeRepeated) {
  const std::int64_t id = post("2025-01-01", {debit(1, 5), credit(2, 5)});
  auto first = void_transaction(conn(), id);
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_TRUE(first->is_voided);
  EXPECT_EQ(first->entries.size(), 2u);
  // Voiding only sets the flag: the entries stay, a repeat succeeds with the same answer, and
  // created_at is untouched.
  auto second = void_transaction(conn(), id);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->is_voided);
  EXPECT_EQ(second->entries.size(), 2u);
  EXPECT_EQ(second->created_at, first->created_at);
  EXPECT_EQ(count("entries"), "2");
}

TEST_F(Posting, VoidingAnIdThatDoesNotExistAnswersTheMissingRow) {
  // A missing id fails at the re-read, carrying the driver's no-rows message.
  auto voided = void_transaction(conn(), 42);
  ASSERT_FALSE(voided.has_value());
  EXPECT_EQ(voided.error(), "查询事务失败: Query returned no rows");
}

TEST_F(Posting, VoidingReportsAnUpdateThatFails) {
  const std::int64_t id = post("2025-01-01", {debit(1, 5), credit(2, 5)});
  // Every update is refused, so the flag must stay 0.
  execute(conn(),
          "CREATE TRIGGER keep BEFORE UPDATE ON transactions BEGIN "
          "SELECT RAISE(ABORT, 'kept'); END");
  auto voided = void_transaction(conn(), id);
  ASSERT_FALSE(voided.has_value());
  EXPECT_EQ(voided.error(), "作废交易失败: kept");
  EXPECT_EQ(query_value(conn(), "SELECT is_voided FROM transactions"), "0");
}

// The void answers the transaction it re-reads: when that read fails, the flag is not set.
TEST_F(Posting, AVoidWhoseRereadFailsLeavesTheTransactionActive) {
  const std::int64_t id = post("2025-01-01", {debit(1, 5), credit(2, 5)});
  // A temp view named entries shadows the table and makes reading entries fail with integer
  // overflow. The flag is still 0 afterwards, so the update and the re-read commit together or not
  // at all.
  execute(conn(), failing_rows_view("entries", "1"));
  auto voided = void_transaction(conn(), id);
  ASSERT_FALSE(voided.has_value());
  EXPECT_EQ(voided.error(), "查询失败: integer overflow");
  execute(conn(), "DROP VIEW temp.entries");
  EXPECT_EQ(query_value(conn(), "SELECT is_voided FROM transactions"), "0");
  // Once the view is dropped the same void succeeds, so the failed attempt left nothing in the
  // way.
  EXPECT_TRUE(void_transaction(conn(), id).has_value());
}

TEST_F(Posting, ReportsAVoidThatCannotBegin) {
  const std::int64_t id = post("2025-01-01", {debit(1, 5), credit(2, 5)});
  execute(conn(), "BEGIN");
  auto voided = void_transaction(conn(), id);
  ASSERT_FALSE(voided.has_value());
  EXPECT_EQ(voided.error(), "开始数据库事务失败: cannot start a transaction within a transaction");
}

// The inner block closes the first handle before the file is reopened with the same key, so the
// checks see only what reached the file: the committed posting, and no row of the one whose second
// line failed.
TEST(PostingOnFile, KeepsACommittedPostingAndNothingOfAFailedOne) {
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  {
    auto db = open_encrypted(path, TEST_KEY);
    ASSERT_TRUE(db.has_value()) << db.error();
    auto conn = db->conn.lock().value();
    ASSERT_TRUE(post_transaction(*conn, "2025-01-01", "kept", {debit(1, 5), credit(2, 5)}));
    auto failed = post_transaction(*conn, "2025-01-02", "lost", {debit(1, 5), credit(999, 5)});
    ASSERT_FALSE(failed.has_value());
  }
  auto db = open_encrypted(path, TEST_KEY);
  ASSERT_TRUE(db.has_value()) << db.error();
  auto conn = db->conn.lock().value();
  EXPECT_EQ(query_value(*conn, "SELECT group_concat(memo) FROM transactions"), "kept");
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM entries"), "2");
}

}  // namespace
}  // namespace tarnwick
