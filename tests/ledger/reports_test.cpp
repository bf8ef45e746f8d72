/*
 * Checks the reports built from posted balances: the balance sheet, the trial balance, the period
 * change of one account, the income summary, and period_start_bound, which gives the date a period
 * counts from. Each test posts dated lines, voids some, nests child accounts, and compares the
 * report lines and totals. Balances of child accounts roll up into their top-level account, voided
 * postings are left out, and dates are compared as text. A final test shows that a query that
 * cannot be prepared fails the whole report.
 */
#include "ledger/reports.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ledger/books.hpp"
#include "ledger/dates.hpp"

namespace tarnwick {
namespace {

using Reports = Books;

// Pairs a code with a balance so that report lines compare in one EXPECT_EQ; operator<< lets gtest
// print them on failure.
struct Line {
  std::string code;
  double amount;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << line.code << "=" << line.amount;
}

std::vector<Line> lines(const std::vector<AccountBalance>& list) {
  std::vector<Line> out;
  for (const auto& l : list) out.push_back({l.account.code, l.balance});
  return out;
}

using Lines = std::vector<Line>;

TEST_F(Reports, TheBalanceSheetListsTopLevelSubtreesAsOfTheDate) {
  const std::int64_t cash = id_of("1000");
  const std::int64_t wallet = add_account("1001", "asset", cash);
  const std::int64_t coins = add_account("100101", "asset", wallet);
  const std::int64_t bank = id_of("1100");
  const std::int64_t card = id_of("2100");
  const std::int64_t opening = id_of("3100");
  const std::int64_t salary = id_of("4000");
  post("2025-01-01", {debit(coins, 50), credit(opening, 50)});
  post("2025-01-02", {debit(bank, 10), credit(salary, 10)});
  post("2025-01-03", {debit(id_of("5000"), 30), credit(bank, 25), credit(card, 5)});
  post("2025-01-04", {debit(id_of("1200"), 0.001), credit(opening, 0.001)});
  const std::int64_t voided = post("2025-01-04", {debit(cash, 1000), credit(opening, 1000)});
  void_it(voided);
  post("2025-01-05", {debit(cash, 7), credit(opening, 7)});
  execute(conn(), "UPDATE accounts SET is_active = 0 WHERE code = '2100'");

  // As of 2025-01-04: coins' 50 rolls up through wallet into top-level 1000; bank is 10 in and 25
  // out, giving -15; the card's 5 credit shows as a positive liability; 3100 holds 50 + 0.001. The
  // voided 1000 and the 7 posted on the 5th are left out, as are income and expense accounts.
  auto sheet = get_balance_sheet(conn(), "2025-01-04");
  ASSERT_TRUE(sheet.has_value()) << sheet.error();
  EXPECT_EQ(sheet->as_of, "2025-01-04");
  // 1200 holds exactly the tolerance, so it makes no line.
  EXPECT_EQ(lines(sheet->asset_accounts), (Lines{{"1000", 50}, {"1100", -15}}));
  EXPECT_EQ(lines(sheet->liability_accounts), (Lines{{"2100", 5}}));
  EXPECT_FALSE(sheet->liability_accounts[0].account.is_active);
  ASSERT_EQ(sheet->equity_accounts.size(), 1u);
  EXPECT_EQ(sheet->equity_accounts[0].account.code, "3100");
  EXPECT_DOUBLE_EQ(sheet->equity_accounts[0].balance, 50.001);
  // 35 is 50 - 15: the 0.001 in 1200 makes no line and is not counted in the total either.
  EXPECT_EQ(sheet->total_assets, 35.0);
  EXPECT_EQ(sheet->total_liabilities, 5.0);
  EXPECT_EQ(sheet->total_equity, sheet->equity_accounts[0].balance);

  auto empty = get_balance_sheet(conn(), "2024-12-31");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->asset_accounts.empty());
  EXPECT_EQ(empty->total_assets, 0.0);
  // An empty sheet gives totals of positive zero, not -0.0.
  EXPECT_FALSE(std::signbit(empty->total_liabilities));
}

TEST_F(Reports, TheTrialBalanceKeepsEachAmountInItsNormalColumn) {
  const std::int64_t cash = id_of("1000");
  const std::int64_t bank = id_of("1100");
  const std::int64_t food = add_account("5001", "expense", id_of("5000"));
  post("2025-01-01", {debit(cash, 20), credit(id_of("4000"), 20)});
  post("2025-01-02", {debit(food, 8), credit(bank, 8)});
  post("2025-01-03", {debit(id_of("2100"), 3), credit(cash, 3)});
  void_it(post("2025-01-03", {debit(id_of("3000"), 99), credit(cash, 99)}));

  auto rows = get_trial_balance(conn(), std::nullopt);
  ASSERT_TRUE(rows.has_value()) << rows.error();
  struct Row {
    std::string code;
    double debit, credit;
  };
  // Each amount stays in its type's normal column even when negative: the bank's 8 out is a debit
  // of -8, and the 3 paid on the card is a credit of -3. Cash is 20 - 3 with the voided 99
  // ignored, 5001 rolls into 5000, and rows come in code order.
  const std::vector<Row> expected = {
      {"1000", 17, 0}, {"1100", -8, 0}, {"2100", 0, -3}, {"4000", 0, 20}, {"5000", 8, 0}};
  ASSERT_EQ(rows->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*rows)[i].account_code, expected[i].code);
    EXPECT_EQ((*rows)[i].debit_balance, expected[i].debit) << expected[i].code;
    EXPECT_EQ((*rows)[i].credit_balance, expected[i].credit) << expected[i].code;
  }
  EXPECT_EQ((*rows)[0].account_name, "现金");
  EXPECT_EQ((*rows)[3].account_type, "income");

  // Up to 2025-01-01 only the first posting counts, which gives cash and salary.
  auto dated = get_trial_balance(conn(), std::string("2025-01-01"));
  ASSERT_TRUE(dated.has_value());
  ASSERT_EQ(dated->size(), 2u);
  EXPECT_EQ((*dated)[1].account_code, "4000");
}

TEST_F(Reports, ThePeriodChangeStartsAfterTheDayBeforeFrom) {
  const std::int64_t salary = id_of("4000");
  const std::int64_t bank = id_of("1100");
  post("2024-01-03", {debit(bank, 1), credit(salary, 1)});
  post("2024-01-04", {debit(bank, 10), credit(salary, 10)});
  post("2024-01-05", {debit(bank, 100), credit(salary, 100)});
  post("2024-01-06", {debit(bank, 1000), credit(salary, 1000)});

  struct Case {
    const char* from;
    const char* to;
    double expected;
  };
  // From 2024-01-05 the bound is 2024-01-04, so 100 + 1000 count. 2024/01/05 stays as given, and
  // since '/' sorts after '-', every posted date falls at or before it, giving 0. An empty from
  // counts everything up to to, 1 + 10 + 100, and 2024-02-30 stays as given and sorts after all of
  // January.
  for (const Case& c :
       {Case{"2024-01-05", "2024-01-06", 1100}, Case{"2024-1-5", "2024-01-06", 1100},
        Case{"2024-01-05", "2024-01-05", 100}, Case{"2024/01/05", "2024-01-06", 0},
        Case{"", "2024-01-05", 111}, Case{"2024-02-30", "2024-01-06", 0}}) {
    auto change = get_period_change(conn(), salary, c.from, c.to);
    ASSERT_TRUE(change.has_value()) << change.error();
    EXPECT_EQ(*change, c.expected) << c.from << " " << c.to;
  }
  // An unknown account fails when its type is looked up.
  EXPECT_EQ(get_period_change(conn(), 999, "2024-01-01", "2024-01-31").error(),
            "查询账户类型失败: Query returned no rows");
}

TEST(PeriodStartBound, IsTheDayBeforeADateThatReadsAndFromItselfOtherwise) {
  struct Case {
    const char* from;
    const char* bound;
  };
  // Year, month and day each accept one leading plus and need no padding; the result pads to four,
  // two and two digits, so 99 gives 0098 and year 0 steps back to -0001. Leap years follow the
  // Gregorian rule, so 1900 has none and 2000 has one. Impossible dates, other separators, extra
  // characters and years past 2147483647 come back unchanged.
  for (const Case& c : {
           Case{"2024-01-05", "2024-01-04"},
           Case{"2024-1-5", "2024-01-04"},
           Case{"+2024-+1-+5", "2024-01-04"},
           Case{"2024-03-01", "2024-02-29"},
           Case{"2023-03-01", "2023-02-28"},
           Case{"1900-03-01", "1900-02-28"},
           Case{"2000-03-01", "2000-02-29"},
           Case{"2025-01-01", "2024-12-31"},
           Case{"2024-05-01", "2024-04-30"},
           Case{"99-1-1", "0098-12-31"},
           Case{"0-01-01", "-0001-12-31"},
           Case{"2147483647-1-2", "2147483647-01-01"},
           Case{"2024/01/05", "2024/01/05"},
           Case{"", ""},
           Case{"2024-01-05-1", "2024-01-05-1"},
           Case{"2024-01-5a", "2024-01-5a"},
           Case{"2024--05", "2024--05"},
           Case{"++2024-01-05", "++2024-01-05"},
           Case{" 2024-01-05", " 2024-01-05"},
           Case{"2147483648-01-05", "2147483648-01-05"},
           Case{"2024-4294967296-01", "2024-4294967296-01"},
           Case{"2024-02-30", "2024-02-30"},
           Case{"2023-02-29", "2023-02-29"},
           Case{"2024-13-01", "2024-13-01"},
           Case{"2024-00-10", "2024-00-10"},
           Case{"2024-01-00", "2024-01-00"},
       }) {
    EXPECT_EQ(period_start_bound(c.from), c.bound) << c.from;
  }
}

TEST_F(Reports, TheIncomeSummaryTakesThePeriodsMovementOfIncomeAndExpense) {
  const std::int64_t bank = id_of("1100");
  const std::int64_t bonus = add_account("4001", "income", id_of("4000"));
  const std::int64_t food = id_of("5000");
  const std::int64_t taxi = add_account("5101", "expense", id_of("5100"));
  post("2025-02-28", {debit(bank, 500), credit(bonus, 500)});
  post("2025-03-01", {debit(bank, 40), credit(bonus, 40)});
  post("2025-03-15", {debit(food, 12.5), debit(taxi, 7.5), credit(bank, 20)});
  post("2025-03-20", {debit(id_of("4100"), 3), credit(bank, 3)});
  void_it(post("2025-03-21", {debit(food, 100), credit(bank, 100)}));
  post("2025-04-01", {debit(food, 1000), credit(bank, 1000)});
  post("2025-03-31", {debit(bank, 2), credit(id_of("3100"), 2)});

  // In March, 4001's 40 rolls into 4000 while the 500 of February 28 falls outside; a debit of 3
  // to 4100 counts as -3 income; 5101 rolls into 5100. The voided 100, the April 1000 and the
  // equity posting are left out, so 37 - 20 = 17.
  auto summary = get_income_summary(conn(), "2025-03-01", "2025-03-31");
  ASSERT_TRUE(summary.has_value()) << summary.error();
  EXPECT_EQ(summary->from, "2025-03-01");
  EXPECT_EQ(summary->to, "2025-03-31");
  EXPECT_EQ(lines(summary->income_accounts), (Lines{{"4000", 40}, {"4100", -3}}));
  EXPECT_EQ(lines(summary->expense_accounts), (Lines{{"5000", 12.5}, {"5100", 7.5}}));
  EXPECT_EQ(summary->total_income, 37.0);
  EXPECT_EQ(summary->total_expenses, 20.0);
  EXPECT_EQ(summary->net_income, 17.0);

  auto quiet = get_income_summary(conn(), "2025-05-01", "2025-05-31");
  ASSERT_TRUE(quiet.has_value());
  EXPECT_TRUE(quiet->income_accounts.empty());
  EXPECT_EQ(quiet->total_income, 0.0);
  // A quiet period gives positive zero for its totals and net.
  EXPECT_FALSE(std::signbit(quiet->total_income));
  EXPECT_FALSE(std::signbit(quiet->net_income));
}

TEST_F(Reports, TheFirstFailingBalanceFailsTheWholeReport) {
  execute(conn(), "PRAGMA foreign_keys = OFF; DROP TABLE entries");
  const char* expected = "准备余额查询失败: no such table: entries";
  // Each report fails with the first balance query that cannot be prepared; once accounts are gone
  // too, the balance sheet fails earlier, on reading the accounts.
  EXPECT_EQ(get_balance_sheet(conn(), "2025-01-01").error(), expected);
  EXPECT_EQ(get_trial_balance(conn(), std::nullopt).error(), expected);
  EXPECT_EQ(get_income_summary(conn(), "2025-01-01", "2025-01-31").error(), expected);
  execute(conn(), "DROP TABLE accounts");
  EXPECT_EQ(get_balance_sheet(conn(), "2025-01-01").error(),
            "准备查询账户失败: no such table: accounts");
}

}  // namespace
}  // namespace tarnwick
