/*
 * Tests get_dashboard with a FakeClock installed through ScopedClock, so each call sees the day
 * that dashboard_on sets just before it. The tests check signed zeros on a fresh database, totals
 * as of today, month figures that run from the first of the month, and recent transactions as the
 * five newest non-voided ones in posting order.
 */
#include "ledger/dashboard.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ledger/books.hpp"
#include "support/fake_clock.hpp"

namespace tarnwick {
namespace {

class DashboardTest : public Books {
 protected:
  Dashboard dashboard_on(LocalDate today) {
    clock_.set_today(today);
    auto dashboard = get_dashboard(conn());
    EXPECT_TRUE(dashboard.has_value()) << dashboard.error();
    // On failure it still returns an empty Dashboard, so the later comparisons run.
    return dashboard.value_or(Dashboard{});
  }

  FakeClock clock_;
  // Declared after clock_, so it is built with a live clock and removed before the clock is
  // destroyed.
  ScopedClock scoped_{clock_};
};

std::vector<std::int64_t> ids(const std::vector<Transaction>& transactions) {
  std::vector<std::int64_t> out;
  for (const auto& t : transactions) out.push_back(t.id);
  return out;
}

TEST_F(DashboardTest, ANewDatabaseGivesZerosNegativeZeroMonthFiguresAndFifteenAccounts) {
  Dashboard d = dashboard_on({2025, 3, 14});
  EXPECT_EQ(d.total_assets, 0.0);
  EXPECT_FALSE(std::signbit(d.total_assets));
  EXPECT_EQ(d.total_liabilities, 0.0);
  EXPECT_FALSE(std::signbit(d.total_liabilities));
  EXPECT_EQ(d.net_worth, 0.0);
  EXPECT_FALSE(std::signbit(d.net_worth));
  EXPECT_EQ(d.income_this_month, 0.0);
  EXPECT_TRUE(std::signbit(d.income_this_month));
  EXPECT_EQ(d.expense_this_month, 0.0);
  EXPECT_TRUE(std::signbit(d.expense_this_month));
  EXPECT_TRUE(d.recent_transactions.empty());
  EXPECT_EQ(d.account_count, 15);
  // Each dashboard reads today exactly once.
  EXPECT_EQ(clock_.today_reads(), 1);
}

TEST_F(DashboardTest, FiguresAreAsOfTodayAndTheMonthRunsFromItsFirstDay) {
  const std::int64_t bank = id_of("1100");
  const std::int64_t card = id_of("2100");
  const std::int64_t salary = id_of("4000");
  const std::int64_t food = id_of("5000");
  post("2024-12-31", {debit(bank, 1000), credit(salary, 1000)});
  post("2025-01-01", {debit(bank, 200), credit(salary, 200)});
  post("2025-01-01", {debit(food, 30), credit(card, 30)});
  post("2025-01-01", {debit(bank, 50), credit(id_of("3100"), 50)});
  post("2025-01-02", {debit(bank, 4), credit(salary, 4)});  // after today

  // January: the month's start bound lies in the previous year.
  Dashboard d = dashboard_on({2025, 1, 1});
  // Assets are 1000 + 200 + 50 = 1250, and the 4 dated after today is left out. Liabilities are
  // 30, so net worth is 1250 - 30.
  EXPECT_EQ(d.total_assets, 1250.0);
  EXPECT_EQ(d.total_liabilities, 30.0);
  EXPECT_EQ(d.net_worth, 1220.0);  // equity takes no part
  // The 1000 on 2024-12-31 falls before the month's first day, so income is 200 alone.
  EXPECT_EQ(d.income_this_month, 200.0);
  EXPECT_EQ(d.expense_this_month, 30.0);
  // All five posted transactions are listed, the future-dated one first.
  EXPECT_EQ(d.recent_transactions.size(), 5u);  // chosen by posting, not by date
  EXPECT_EQ(d.recent_transactions[0].date, "2025-01-02");

  // The first of another month covers that single day.
  post("2025-01-31", {debit(food, 5), credit(bank, 5)});
  post("2025-02-01", {debit(food, 6), credit(bank, 6)});
  d = dashboard_on({2025, 2, 1});
  EXPECT_EQ(d.expense_this_month, 6.0);
  EXPECT_EQ(d.income_this_month, 0.0);
  EXPECT_TRUE(std::signbit(d.income_this_month));
  // Assets are 1250 + 4 (no longer in the future) - 5 - 6 = 1243.
  EXPECT_EQ(d.total_assets, 1243.0);
}

TEST_F(DashboardTest, RecentTransactionsAreTheFiveNewestNotVoided) {
  std::vector<std::int64_t> posted;
  // Uses raw account ids 1 and 2.
  for (int i = 0; i < 7; ++i) posted.push_back(post("2025-01-10", {debit(1, 1), credit(2, 1)}));
  void_it(posted[6]);
  void_it(posted[3]);

  Dashboard d = dashboard_on({2025, 1, 15});
  EXPECT_EQ(DASHBOARD_RECENT_LIMIT, 5);
  EXPECT_EQ(ids(d.recent_transactions),
            (std::vector<std::int64_t>{posted[5], posted[4], posted[2], posted[1], posted[0]}));
  EXPECT_EQ(d.recent_transactions[0].entries.size(), 2u);

  void_it(posted[0]);
  void_it(posted[1]);
  d = dashboard_on({2025, 1, 15});
  EXPECT_EQ(ids(d.recent_transactions),
            (std::vector<std::int64_t>{posted[5], posted[4], posted[2]}));
}

}  // namespace
}  // namespace tarnwick
