// A read of the books that fails while it steps through its rows fails the whole operation:
// never a shorter list, a subtree left out or a total that misses it.

#include <gtest/gtest.h>

#include <functional>

#include "ledger/account_tree.hpp"
#include "ledger/balances.hpp"
#include "ledger/books.hpp"
#include "ledger/dashboard.hpp"
#include "ledger/reads.hpp"
#include "ledger/reports.hpp"

namespace tarnwick {
namespace {

// The engine's message for a row of `failing_rows_view`.
constexpr const char* ROW_FAILURE = "integer overflow";

// The table whose rows fail to read where the condition holds.
struct FailingRows {
  std::string table;
  std::string condition;
};

template <class T>
std::string outcome(const Result<T>& result) {
  // Success collapses to "success", so one string comparison checks both the failure and the
  // recovery.
  return result ? "success" : result.error();
}

class FailedReads : public Books {
 protected:
  // Builds a two-level subtree under cash (wallet, then coins) and a child under 5000, and posts
  // three transactions that touch different parts of it. Each failing condition then matches rows
  // that some read must step over.
  void SetUp() override {
    Books::SetUp();
    const std::int64_t cash = id_of("1000");
    wallet_ = add_account("1001", "asset", cash);
    coins_ = add_account("100101", "asset", wallet_);
    food_ = add_account("5001", "expense", id_of("5000"));
    first_ = post("2024-06-01", {debit(coins_, 50), credit(id_of("3100"), 50)});
    second_ = post("2024-06-02", {debit(food_, 20), credit(cash, 20)});
    third_ = post("2024-06-03", {debit(id_of("1100"), 10), credit(id_of("4000"), 10)});
  }

  std::int64_t wallet_ = 0, coins_ = 0, food_ = 0, first_ = 0, second_ = 0, third_ = 0;
};

TEST_F(FailedReads, AStepThatFailsFailsTheOperationWithItsPrefix) {
  struct Case {
    const char* what;
    FailingRows failing;
    std::function<std::string(Connection&)> read;
    const char* prefix;
  };
  // Matches only coins, which sits one level below the first children of cash.
  const FailingRows below_wallet{"accounts", "parent_id = " + std::to_string(wallet_)};
  const FailingRows below_spending{"accounts", "parent_id = " + std::to_string(id_of("5000"))};
  const std::int64_t cash = id_of("1000");
  const std::vector<Case> cases = {
      {"accounts, from the middle of the list",
       {"accounts", "code = '2000'"},
       [](Connection& c) { return outcome(list_accounts(c)); },
       "查询账户失败: "},
      {"transactions, after the newest",
       {"transactions", "id = " + std::to_string(second_)},
       [](Connection& c) { return outcome(list_transactions(c, std::nullopt, false)); },
       "查询失败: "},
      {"the lines of one transaction of a list",
       {"entries", "transaction_id = " + std::to_string(first_)},
       [](Connection& c) { return outcome(list_transactions(c, std::nullopt, false)); },
       "查询失败: "},
      {"the lines of one transaction",
       {"entries", "1"},
       [this](Connection& c) { return outcome(list_transaction_entries(c, third_)); },
       "查询失败: "},
      {"the children of an account",
       {"accounts", "1"},
       [cash](Connection& c) { return outcome(get_descendant_ids(c, cash)); },
       "查询子账户失败: "},
      {"a subtree below the first level", below_wallet,
       [cash](Connection& c) { return outcome(get_descendant_ids(c, cash)); }, "查询子账户失败: "},
      {"a balance over that subtree", below_wallet,
       [cash](Connection& c) { return outcome(get_account_balance(c, cash, std::nullopt)); },
       "查询子账户失败: "},
      // The reports read every account first, so the failing row fails them there.
      {"the balance sheet", below_wallet,
       [](Connection& c) { return outcome(get_balance_sheet(c, "2024-06-30")); }, "查询账户失败: "},
      {"the trial balance", below_wallet,
       [](Connection& c) { return outcome(get_trial_balance(c, std::nullopt)); }, "查询账户失败: "},
      {"the income summary", below_spending,
       [](Connection& c) { return outcome(get_income_summary(c, "2024-06-01", "2024-06-30")); },
       "查询账户失败: "},
      {"the dashboard", below_spending, [](Connection& c) { return outcome(get_dashboard(c)); },
       "查询账户失败: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The failing view is put in place before the read, and the read must fail with the step's
    // prefix followed by the engine message.
    execute(conn(), failing_rows_view(c.failing.table, c.failing.condition));
    EXPECT_EQ(c.read(conn()), c.prefix + std::string(ROW_FAILURE));
    // Dropping the temp view brings back the table it covered. The second read must then succeed,
    // which shows the failure came from the view alone and leaves the next case clean.
    execute(conn(), "DROP VIEW temp." + c.failing.table);
    EXPECT_EQ(c.read(conn()), "success");
  }
}

}  // namespace
}  // namespace tarnwick
