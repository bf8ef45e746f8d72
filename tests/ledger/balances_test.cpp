/*
 * Tests get_account_balance and get_descendant_ids on the Books fixture's default chart of
 * accounts. Each test posts transactions through the fixture helpers and then reads balances
 * through the local balance wrapper. The cases cover the sign an account takes from its side,
 * descendants rolled up under the ancestor's sign, voided transactions, an as-of bound compared as
 * text, the error prefix each query stage adds, pre-order descent, and a walk that stops on parent
 * cycles.
 */
#include "ledger/balances.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ledger/account_tree.hpp"
#include "ledger/books.hpp"

namespace tarnwick {
namespace {

using Balances = Books;

// Reads a balance for an assertion. On an error it records the message and returns NaN, so any
// EXPECT_EQ against a number fails as well.
double balance(Connection& conn, std::int64_t id, std::optional<std::string> as_of = {}) {
  auto amount = get_account_balance(conn, id, as_of);
  EXPECT_TRUE(amount.has_value()) << amount.error();
  return amount.value_or(NAN);
}

TEST_F(Balances, AnEmptyAccountIsZeroSignedByItsSide) {
  struct Case {
    const char* code;
    bool negative_zero;
  };
  // EXPECT_EQ treats +0.0 and -0.0 as equal, so only the signbit check tells the two sides apart
  // for an account with no entries.
  for (const Case& c : {Case{"1000", false}, Case{"2000", true}, Case{"3000", true},
                        Case{"4000", true}, Case{"5000", false}}) {
    double amount = balance(conn(), id_of(c.code));
    EXPECT_EQ(amount, 0.0) << c.code;
    EXPECT_EQ(std::signbit(amount), c.negative_zero) << c.code;
  }
}

// Cash goes 100 - 30 + 5 = 75. Card is credit-side, so 5 credited minus 30 debited gives -25.
// Salary is credited 100.
TEST_F(Balances, EachSideGrowsWithItsNormalEntriesAndTurnsNegativeAgainstThem) {
  const std::int64_t cash = id_of("1000");
  const std::int64_t card = id_of("2100");
  const std::int64_t salary = id_of("4000");
  post("2025-01-01", {debit(cash, 100), credit(salary, 100)});
  post("2025-01-02", {debit(card, 30), credit(cash, 30)});
  post("2025-01-03", {debit(cash, 5), credit(card, 5)});
  EXPECT_EQ(balance(conn(), salary), 100.0);
  EXPECT_EQ(balance(conn(), cash), 75.0);
  EXPECT_EQ(balance(conn(), card), -25.0);
  // A further 200 credited to cash takes it from 75 to -125.
  post("2025-01-04", {debit(id_of("3100"), 200), credit(cash, 200)});
  EXPECT_EQ(balance(conn(), cash), -125.0);
}

// coins shows 7 and wallet shows its own 3 plus coins' 7 = 10. Under cash, the liability child's 1
// counts with the asset sign, so cash shows 10 - 1 = 9.
TEST_F(Balances, ChildAndGrandchildCountWithTheAncestorsSign) {
  const std::int64_t cash = id_of("1000");
  const std::int64_t wallet = add_account("1001", "asset", cash);
  const std::int64_t owed = add_account("1002", "liability", cash);
  const std::int64_t coins = add_account("100101", "asset", wallet);
  const std::int64_t opening = id_of("3100");
  post("2025-01-01", {debit(coins, 7), credit(opening, 7)});
  post("2025-01-02", {debit(wallet, 3), credit(opening, 3)});
  post("2025-01-03", {debit(opening, 1), credit(owed, 1)});

  EXPECT_EQ(balance(conn(), coins), 7.0);
  EXPECT_EQ(balance(conn(), wallet), 10.0);
  EXPECT_EQ(balance(conn(), owed), 1.0);  // its own sign when asked for itself
  EXPECT_EQ(balance(conn(), cash), 9.0);  // the liability child lowers the asset parent
}

TEST_F(Balances, VoidedTransactionsCountNowhere) {
  const std::int64_t cash = id_of("1000");
  const std::int64_t opening = id_of("3100");
  post("2025-01-01", {debit(cash, 10), credit(opening, 10)});
  const std::int64_t later = post("2025-01-02", {debit(cash, 5), credit(opening, 5)});
  EXPECT_EQ(balance(conn(), cash), 15.0);
  // The voided transaction drops out of both of its sides and out of bounded reads as well as
  // unbounded ones.
  void_it(later);
  EXPECT_EQ(balance(conn(), cash), 10.0);
  EXPECT_EQ(balance(conn(), opening), 10.0);
  EXPECT_EQ(balance(conn(), cash, "2025-12-31"), 10.0);
}

TEST_F(Balances, TheDateBoundIsInclusiveAndTextual) {
  const std::int64_t cash = id_of("1000");
  const std::int64_t child = add_account("1001", "asset", cash);
  const std::int64_t opening = id_of("3100");
  post("2024-01-05", {debit(cash, 1), credit(opening, 1)});
  post("2024-01-06", {debit(child, 10), credit(opening, 10)});
  // "2024-1-5" sorts after "2024-01-31" as text, because '1' > '0' at the sixth character.
  post("2024-1-5", {debit(cash, 100), credit(opening, 100)});

  struct Case {
    std::optional<std::string> as_of;
    double expected;
  };
  // "2024-1-4" takes in 1 + 10 = 11 and excludes "2024-1-5", which sorts above it. Every stored
  // date sorts above "", so that bound gives 0. The child's 10 always counts toward cash.
  for (const Case& c : {Case{std::nullopt, 111}, Case{"2024-01-04", 0}, Case{"2024-01-05", 1},
                        Case{"2024-01-06", 11}, Case{"2024-01-31", 11}, Case{"2024-1-5", 111},
                        Case{"2024-1-4", 11}, Case{"", 0}}) {
    EXPECT_EQ(balance(conn(), cash, c.as_of), c.expected) << c.as_of.value_or("none");
  }
}

TEST_F(Balances, AnIdWithoutAnAccountFailsAtTheTypeQuery) {
  // Id 999 has no descendants (see below), so the walk succeeds and the type lookup is the first
  // step to fail.
  auto amount = get_account_balance(conn(), 999, std::nullopt);
  ASSERT_FALSE(amount.has_value());
  EXPECT_EQ(amount.error(), "查询账户类型失败: Query returned no rows");
}

// Turning off CHECK constraints lets the stored type be 'Asset' with a capital letter. The balance
// is then +0.0 despite the debit of 4, so the stored type must match exactly to count.
TEST_F(Balances, AnUnknownStoredTypeGivesZero) {
  const std::int64_t odd = id_of("1200");
  post("2025-01-01", {debit(odd, 4), credit(id_of("3100"), 4)});
  execute(conn(), "PRAGMA ignore_check_constraints = ON");
  execute(conn(), "UPDATE accounts SET type = 'Asset' WHERE code = '1200'");
  double amount = balance(conn(), odd);
  EXPECT_EQ(amount, 0.0);
  EXPECT_FALSE(std::signbit(amount));
}

TEST_F(Balances, FailuresCarryTheEngineMessage) {
  const std::int64_t cash = id_of("1000");
  // Entries that fail to add up when the query steps over them.
  execute(conn(), "PRAGMA foreign_keys = OFF; ALTER TABLE entries RENAME TO stored_entries");
  // SQLite's abs raises "integer overflow" for the smallest 64-bit integer, so each row of the
  // view fails when it is stepped over.
  execute(conn(),
          "CREATE VIEW entries AS SELECT id, transaction_id, account_id, "
          "abs(-9223372036854775807 - 1) AS debit_amount, credit_amount FROM stored_entries");
  // A single transaction with one entry row is enough for the balance query to step into the
  // failing column.
  execute(conn(), "INSERT INTO transactions (date) VALUES ('2025-01-01')");
  execute(conn(), "INSERT INTO stored_entries (transaction_id, account_id) VALUES (1, " +
                      std::to_string(cash) + ")");
  EXPECT_EQ(get_account_balance(conn(), cash, std::nullopt).error(),
            "查询余额失败: integer overflow");

  // With entries gone, the child walk still succeeds, and the balance query fails when it is
  // prepared.
  execute(conn(), "DROP VIEW entries");
  EXPECT_EQ(get_account_balance(conn(), cash, std::nullopt).error(),
            "准备余额查询失败: no such table: entries");
  // Dropping accounts brings up the child-query prefix, so the descendant walk runs before the
  // other two queries.
  execute(conn(), "DROP TABLE accounts");
  EXPECT_EQ(get_account_balance(conn(), cash, std::nullopt).error(),
            "查询子账户失败: no such table: accounts");
}

// a11 is added last yet follows a1, so the walk is depth-first. Children of another type, such as
// the expense b1, are still listed.
TEST_F(Balances, DescendantsComeInPreOrder) {
  const std::int64_t top = id_of("1000");
  const std::int64_t a = add_account("1001", "asset", top);
  const std::int64_t b = add_account("1002", "asset", top);
  const std::int64_t a1 = add_account("100101", "asset", a);
  const std::int64_t b1 = add_account("100201", "expense", b);
  const std::int64_t a2 = add_account("100102", "asset", a);
  const std::int64_t a11 = add_account("10010101", "asset", a1);

  using Ids = std::vector<std::int64_t>;
  EXPECT_EQ(get_descendant_ids(conn(), top).value(), (Ids{a, a1, a11, a2, b, b1}));
  EXPECT_EQ(get_descendant_ids(conn(), a).value(), (Ids{a1, a11, a2}));
  EXPECT_EQ(get_descendant_ids(conn(), a11).value(), Ids{});
  // An unknown id gives an empty list, not an error.
  EXPECT_EQ(get_descendant_ids(conn(), 999).value(), Ids{});
}

TEST_F(Balances, TheWalkEndsOnCyclesOfAFileEditedByHand) {
  const std::int64_t cash = id_of("1000");
  const std::int64_t bank = id_of("1100");
  const std::int64_t child = add_account("1101", "asset", bank);
  // cash becomes its own parent. bank and child then become each other's parent, which takes bank
  // out from under cash.
  execute(conn(), "UPDATE accounts SET parent_id = id WHERE code = '1000'");
  execute(conn(),
          "UPDATE accounts SET parent_id = " + std::to_string(child) + " WHERE code = '1100'");
  post("2025-01-01", {debit(cash, 2), debit(bank, 3), debit(child, 4), credit(id_of("3100"), 9)});

  using Ids = std::vector<std::int64_t>;
  // Neither the account itself nor a cycle back to it shows up among its descendants.
  EXPECT_EQ(get_descendant_ids(conn(), cash).value(), Ids{});
  EXPECT_EQ(get_descendant_ids(conn(), bank).value(), Ids{child});
  EXPECT_EQ(get_descendant_ids(conn(), child).value(), Ids{bank});
  // cash keeps only its own 2, since bank now hangs under child.
  EXPECT_EQ(balance(conn(), cash), 2.0);
  EXPECT_EQ(balance(conn(), bank), 7.0);  // each account counted once
}

}  // namespace
}  // namespace tarnwick
