/*
 * Tests the ledger commands on an unlocked set of books with the default chart: posting, voiding,
 * listing transactions, account balances and the reports. Entries are built by lines(), which
 * mixes the object and array forms of an entry line. Answers are compared as exact JSON text, so
 * member order matters. Other cases check that unbalanced or oversized postings are refused, and
 * that every amount member in the reports holds a number. Further cases check that balances roll
 * up through very deep or cyclic account trees across a restart, and how a broken connection lock
 * is answered.
 */
#include "commands/ledger_commands.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/sql.hpp"
#include "unlocked_books.hpp"

namespace tarnwick {
namespace {

// Account ids of the default chart, in code order.
constexpr int CASH = 1;     // 1000, asset
constexpr int OPENING = 7;  // 3100, equity
constexpr int SALARY = 8;   // 4000, income
constexpr int FOOD = 10;    // 5000, expense

// Builds a balanced two-line entry: the debit as an object with named members, and the credit as
// an array of account, debit, credit and memo. One posting therefore uses both forms.
// std::to_string writes six decimals, so 12.5 becomes 12.500000.
std::string lines(int debit_account, int credit_account, double amount) {
  return "[{\"account_id\":" + std::to_string(debit_account) +
         ",\"debit_amount\":" + std::to_string(amount) + ",\"credit_amount\":0},[" +
         std::to_string(credit_account) + ",0," + std::to_string(amount) + ",\"line memo\"]]";
}

using LedgerCommands = UnlockedBooks;

TEST_F(LedgerCommands, PostsAndVoidsWithCompactAnswersOfTheStoredTransaction) {
  // The answer echoes the stored transaction: ids start at 1, account names are joined in, amounts
  // are written as floats ending in .0, and the object line's absent memo comes back as null.
  Answer posted = call("cmd_post_transaction", R"({"date":"2024-06-01","memo":"期初",)"
                                               R"("entries":)" +
                                                   lines(CASH, OPENING, 100) + "}");
  ASSERT_TRUE(posted.ok) << posted.json;
  std::string created_at = nlohmann::json::parse(posted.json)["created_at"];
  EXPECT_EQ(posted.json,
            R"({"id":1,"date":"2024-06-01","memo":"期初","is_voided":false,"created_at":")" +
                created_at +
                R"(","entries":[{"id":1,"transaction_id":1,"account_id":1,"account_name":"现金",)"
                R"("debit_amount":100.0,"credit_amount":0.0,"memo":null},{"id":2,)"
                R"("transaction_id":1,"account_id":7,"account_name":"期初余额",)"
                R"("debit_amount":0.0,"credit_amount":100.0,"memo":"line memo"}]})");

  // Voiding answers the same transaction, with is_voided now true.
  Answer voided = call("cmd_void_transaction", R"({"transactionId":1})");
  ASSERT_TRUE(voided.ok) << voided.json;
  EXPECT_TRUE(
      voided.json.starts_with(R"({"id":1,"date":"2024-06-01","memo":"期初","is_voided":true,)"));

  ASSERT_TRUE(call("cmd_post_transaction",
                   R"({"date":"2024-05-01","memo":"","entries":)" + lines(FOOD, CASH, 12.5) + "}")
                  .ok);
  auto all = value("cmd_get_transactions");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["id"], 2);  // newest first, voided ones included
  EXPECT_EQ(all[1]["is_voided"], true);
  EXPECT_EQ(value("cmd_get_transactions", R"({"limit":1})").size(), 1u);
  // A negative limit lists every transaction, just as no limit does.
  EXPECT_EQ(value("cmd_get_transactions", R"({"limit":-1})").size(), 2u);
}

// The engine's error texts come through as the failure text, and the failed post stores nothing.
TEST_F(LedgerCommands, AnswersTheEnginesTextsUnchanged) {
  EXPECT_EQ(call("cmd_post_transaction", R"({"date":"2024-06-01","memo":"","entries":[]})"),
            failure("分录不能为空"));
  EXPECT_EQ(call("cmd_void_transaction", R"({"transactionId":42})"),
            failure("查询事务失败: Query returned no rows"));
  EXPECT_EQ(value("cmd_get_transactions").size(), 0u);
}

// The amount members of an answer that hold no number: JSON has only null for a total
// that overflowed or is not a number.
void collect_missing_amounts(const nlohmann::json& value, std::vector<std::string>& missing) {
  // Arrays are walked element by element, and objects reached this way are checked by member name.
  if (value.is_array()) {
    for (const auto& element : value) collect_missing_amounts(element, missing);
  }
  if (!value.is_object()) return;
  for (const auto& [key, member] : value.items()) {
    // A member counts as an amount by its name alone, so amount members of any nested object are
    // found.
    bool amount = key == "balance" || key.ends_with("_balance") || key.ends_with("_amount") ||
                  key.starts_with("total_") || key.starts_with("net_") ||
                  key.ends_with("_this_month");
    // A null or non-number amount is recorded by its key, and the recursion then continues into
    // that member.
    if (amount && !member.is_number()) missing.push_back(key);
    collect_missing_amounts(member, missing);
  }
}

// Every report command, with arguments whose dates cover the June postings.
const char* const REPORTS[][2] = {
    {"cmd_get_accounts", "{}"},
    {"cmd_get_trial_balance", "{}"},
    {"cmd_get_balance_sheet", R"({"asOf":"2024-06-30"})"},
    {"cmd_get_income_summary", R"({"from":"2024-06-01","to":"2024-06-30"})"},
    {"cmd_get_dashboard", "{}"},
};

TEST_F(LedgerCommands, RefusesTotalsThatOverflowOrLoseALineAndTheReportsStillAnswer) {
  struct Case {
    const char* entries;
    const char* error;
  };
  // Two debits of 1e308 add up to inf, as do the credits, and inf minus inf is nan, so the check
  // fails instead of seeing equal totals. In the third case both totals round to 1e17, because 2.5
  // is below the spacing of doubles there. The difference still comes out as -2.50, so the line
  // lost to rounding is caught.
  const Case cases[] = {
      {"[[1,1e308,0,null],[1,1e308,0,null],[7,0,1e308,null],[7,0,1e308,null]]",
       "借贷不平衡：借方 inf，贷方 inf，差额 nan"},
      {"[[1,1e308,0,null],[1,1e308,0,null],[7,0,1.7e308,null],[7,0,1.7e308,null]]",
       "借贷不平衡：借方 inf，贷方 inf，差额 nan"},
      {"[[1,1e17,1e17,null],[7,0,2.5,null]]",
       "借贷不平衡：借方 100000000000000000.00，贷方 100000000000000000.00，差额 -2.50"},
      // Balanced, but two such postings would leave totals beyond the largest double.
      {"[[1,1e308,0,null],[7,0,1e308,null]]", "借贷金额不能超过 999999999999.99"},
      {"[[1,1e12,0,null],[7,0,1e12,null]]", "借贷金额不能超过 999999999999.99"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call("cmd_post_transaction",
                   std::string(R"({"date":"2024-06-01","memo":"","entries":)") + c.entries + "}"),
              failure(c.error))
        << c.entries;
  }
  // None of the refused postings was stored.
  EXPECT_EQ(call("cmd_get_transactions"), success("[]"));

  // The largest allowed amount is accepted, and each report must still give a number for every
  // amount member.
  ASSERT_TRUE(call("cmd_post_transaction",
                   R"({"date":"2024-06-01","memo":"","entries":)"
                   R"([[1,999999999999.99,0,null],[7,0,999999999999.99,null]]})")
                  .ok);
  for (const auto& [name, args] : REPORTS) {
    std::vector<std::string> missing;
    collect_missing_amounts(value(name, args), missing);
    EXPECT_EQ(missing, std::vector<std::string>{}) << name;
  }
  EXPECT_EQ(value("cmd_get_trial_balance")[0]["debit_balance"], 999999999999.99);
}

// Balances roll up: the child's 30 also shows under cash, and the voided 500 counts nowhere. The
// 2030 posting counts, because the accounts list takes no date.
TEST_F(LedgerCommands, AccountBalancesIncludeEveryDescendantAndSkipVoidedTransactions) {
  auto child = value("cmd_create_account",
                     R"({"code":"1010","name":"零钱","accountType":"asset","parentId":1})");
  const int pocket = child["id"];
  ASSERT_TRUE(call("cmd_post_transaction", R"({"date":"2030-01-01","memo":"","entries":)" +
                                               lines(pocket, OPENING, 30) + "}")
                  .ok);
  ASSERT_TRUE(call("cmd_post_transaction",
                   R"({"date":"2024-01-01","memo":"","entries":)" + lines(CASH, OPENING, 500) + "}")
                  .ok);
  // Transaction 2 is the 500 cash posting, the second one posted.
  ASSERT_TRUE(call("cmd_void_transaction", R"({"transactionId":2})").ok);

  Answer accounts = call("cmd_get_accounts");
  ASSERT_TRUE(accounts.ok);
  EXPECT_TRUE(accounts.json.starts_with(
      R"([{"id":1,"code":"1000","name":"现金","type":"asset","parent_id":null,"balance":30.0},)"
      R"({"id":16,"code":"1010","name":"零钱","type":"asset","parent_id":1,"balance":30.0},)"
      R"({"id":2,"code":"1100",)"))
      << accounts.json;
  auto list = nlohmann::json::parse(accounts.json);
  // The 15 accounts of the default chart plus the new child, ordered by code, so 1010 comes right
  // after 1000.
  EXPECT_EQ(list.size(), 16u);
  EXPECT_EQ(list[7]["code"], "3100");
  EXPECT_EQ(list[7]["balance"], 30.0);  // credit-normal, signed by its own type
}

TEST_F(LedgerCommands, ReportsAreWrittenMemberByMemberInTheirOrder) {
  ASSERT_TRUE(call("cmd_post_transaction",
                   R"({"date":"2024-06-03","memo":"","entries":)" + lines(CASH, SALARY, 800) + "}")
                  .ok);
  ASSERT_TRUE(call("cmd_post_transaction",
                   R"({"date":"2024-06-10","memo":"","entries":)" + lines(FOOD, CASH, 50) + "}")
                  .ok);

  Answer sheet = call("cmd_get_balance_sheet", R"({"asOf":"2024-06-30"})");
  ASSERT_TRUE(sheet.ok);
  EXPECT_TRUE(
      sheet.json.starts_with(R"({"as_of":"2024-06-30","asset_accounts":[{"account":{"id":1,)"));
  EXPECT_TRUE(
      sheet.json.ends_with(R"("total_assets":750.0,"total_liabilities":0.0,"total_equity":0.0})"))
      << sheet.json;

  Answer summary = call("cmd_get_income_summary", R"({"from":"2024-06-01","to":"2024-06-30"})");
  ASSERT_TRUE(summary.ok);
  EXPECT_TRUE(
      summary.json.starts_with(R"({"from":"2024-06-01","to":"2024-06-30","income_accounts":[)"));
  EXPECT_TRUE(
      summary.json.ends_with(R"("total_income":800.0,"total_expenses":50.0,"net_income":750.0})"))
      << summary.json;

  Answer dashboard = call("cmd_get_dashboard");
  ASSERT_TRUE(dashboard.ok);
  EXPECT_TRUE(
      dashboard.json.starts_with(R"({"total_assets":750.0,"total_liabilities":0.0,)"
                                 R"("net_worth":750.0,"income_this_month":800.0,)"
                                 R"("expense_this_month":50.0,"recent_transactions":[{"id":2,)"))
      << dashboard.json;
  EXPECT_TRUE(dashboard.json.ends_with(R"(],"account_count":15})"));

  // Undated, the trial balance counts everything; an empty date bound counts nothing.
  EXPECT_EQ(value("cmd_get_trial_balance").size(), 3u);
  EXPECT_EQ(value("cmd_get_trial_balance", R"({"asOf":null})").size(), 3u);
  EXPECT_EQ(call("cmd_get_trial_balance", R"({"asOf":""})"), success("[]"));
  // By 2024-06-05 only the 800 salary posting of 06-03 counts. The 50 food posting of 06-10 is
  // left out, so cash shows 800 on the debit side.
  EXPECT_EQ(value("cmd_get_trial_balance", R"({"asOf":"2024-06-05"})")[0],
            R"({"account_code":"1000","account_name":"现金","account_type":"asset",)"
            R"("debit_balance":800.0,"credit_balance":0.0})"_json);
}

// What no command makes but an edited file can hold: a chain of accounts 30,000 deep,
// and two accounts that are each other's parent. The file is read again at every start.
TEST_F(LedgerCommands, ReportsAnswerOverAnyStoredTreeAtEveryStart) {
  constexpr int DEPTH = 30000;
  constexpr int DEEPEST = 15 + DEPTH;  // ids 16 onward, each the child of the one before
  {
    auto app = state().lock();
    auto conn = (*app)->db.conn.lock();
    // Level 1 hangs under account 2, code 1100. Each later level n gets id 15+n and hangs under id
    // n+14, the id of level n-1.
    execute(**conn,
            "WITH RECURSIVE level(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM level WHERE n < " +
                std::to_string(DEPTH) +
                ") INSERT INTO accounts (code, name, type, parent_id) "
                "SELECT 'L' || n, 'level ' || n, 'asset', CASE n WHEN 1 THEN 2 ELSE n + 14 END "
                "FROM level");
    // C1 and C2 are inserted under cash, and then each is made the other's parent, which forms a
    // cycle.
    execute(**conn,
            "INSERT INTO accounts (code, name, type, parent_id) VALUES "
            "('C1', 'one', 'asset', 1), ('C2', 'two', 'asset', 1);"
            "UPDATE accounts SET parent_id = (SELECT id FROM accounts other WHERE other.code = "
            "CASE accounts.code WHEN 'C1' THEN 'C2' ELSE 'C1' END) WHERE code IN ('C1', 'C2')");
  }
  // 5 is debited at the deepest level, at the end of the 30,000-long chain.
  ASSERT_TRUE(call("cmd_post_transaction", R"({"date":"2024-06-01","memo":"","entries":)" +
                                               lines(DEEPEST, OPENING, 5) + "}")
                  .ok);

  auto expect_reports_answer = [&] {
    auto trial = value("cmd_get_trial_balance");
    // Only two accounts show a balance: the root of the chain, 1100, and the opening balance
    // account.
    ASSERT_EQ(trial.size(), 2u) << trial;
    EXPECT_EQ(trial[0]["account_code"], "1100");  // the deepest entry counts at the top
    EXPECT_EQ(trial[0]["debit_balance"], 5.0);
    EXPECT_EQ(value("cmd_get_balance_sheet", R"({"asOf":"2024-06-30"})")["total_assets"], 5.0);
    EXPECT_EQ(
        value("cmd_get_income_summary", R"({"from":"2024-06-01","to":"2024-06-30"})")["net_income"],
        0.0);
    // Every account is counted: the 15 of the chart, the DEPTH levels and the two cyclic ones.
    EXPECT_EQ(value("cmd_get_dashboard")["account_count"], DEEPEST + 2);
  };
  expect_reports_answer();
  // A fresh start replaces the state, and setting the master key unlocks it without a password.
  // The same reports must then give the same answers.
  state_ = start();
  (*state_->lock())->crypto.set_key(KNOWN_MASTER_KEY);
  expect_reports_answer();
}

TEST_F(LedgerCommands, SubtypesNeedNoStateAndUnknownCategoriesAnswerAnEmptyList) {
  // A null state pointer is passed, so the subtype list is answered without the application state.
  // An unknown category gives an empty list.
  EXPECT_EQ(invoke_args(nullptr, "cmd_get_account_subtypes", R"({"category":"99-99"})"_json),
            success("[]"));
  auto options = nlohmann::json::parse(
      invoke_args(nullptr, "cmd_get_account_subtypes", R"({"category":"10-01"})"_json).json);
  ASSERT_FALSE(options.empty());
  EXPECT_EQ(options[0],
            R"({"value":"checking","display_zh":"活期账户","display_en":"Checking"})"_json);
}

// Throwing while the connection guard is held leaves the database lock broken. Each command that
// needs the database then answers the lock error, while the state lock still works.
TEST_F(LedgerCommands, ABrokenDatabaseLockAnswersItsTextUntilRestart) {
  {
    auto app = state().lock();
    try {
      auto conn = (*app)->db.conn.lock();
      throw std::runtime_error("a holder failed");
    } catch (const std::runtime_error&) {
    }
  }
  const Answer broken = failure("锁定数据库失败: " + std::string(BROKEN_LOCK_DESCRIPTION));
  for (const char* name : {"cmd_get_accounts", "cmd_get_countries", "cmd_get_dashboard"}) {
    EXPECT_EQ(call(name), broken) << name;
  }
  // The state lock itself is whole: the key commands still answer.
  EXPECT_EQ(call("cmd_is_unlocked"), success("true"));
}

}  // namespace
}  // namespace tarnwick
