/*
 * Checks the JSON writers for ledger records and reports by comparing whole output strings.
 * Members come out in declaration order, nested records and lists are written inline, an absent
 * optional is null, an infinite amount is null, and doubles always keep a fractional part, with
 * the sign of -0.0 kept.
 */
#include "ledger/serialize.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tarnwick {
namespace {

// Runs a writer that appends one record to a string and answers the text, so each expected output
// is compared whole.
template <class Record, class Writer>
std::string written(const Record& record, Writer write) {
  std::string out;
  write(out, record);
  return out;
}

TEST(Serialize, AccountWritesEveryMemberInOrderWithNullForNoParent) {
  Account top{1, "1000", "现金", "asset", std::nullopt, true, "2025-01-02 03:04:05"};
  // Non-ASCII text is written as is rather than escaped.
  EXPECT_EQ(written(top, serialize_account),
            R"({"id":1,"code":"1000","name":"现金","type":"asset","parent_id":null,)"
            R"("is_active":true,"created_at":"2025-01-02 03:04:05"})");
  Account child{7, "1001", "Wallet \"A\"", "asset", 1, false, ""};
  EXPECT_EQ(written(child, serialize_account),
            R"({"id":7,"code":"1001","name":"Wallet \"A\"","type":"asset","parent_id":1,)"
            R"("is_active":false,"created_at":""})");
}

TEST(Serialize, TransactionNestsItsEntriesAndWritesMissingValuesAsNull) {
  Transaction empty{3, "2025-02-03", "", false, std::nullopt, {}};
  // An absent created_at is null, and no entries give an empty array.
  EXPECT_EQ(written(empty, serialize_transaction),
            R"({"id":3,"date":"2025-02-03","memo":"","is_voided":false,"created_at":null,"entries":[]})");

  Transaction posted{4, "2025-02-04", "lunch\n", true, "2025-02-04 12:00:00",
                     {{10, 4, 5, "餐饮支出", 10.0, 0.0, std::nullopt},
                      {11, 4, 99, std::nullopt, 0.0, 10.25, "card"}}};
  // Quotes and newlines are escaped, and whole amounts keep a trailing .0.
  EXPECT_EQ(written(posted, serialize_transaction),
            R"({"id":4,"date":"2025-02-04","memo":"lunch\n","is_voided":true,)"
            R"("created_at":"2025-02-04 12:00:00","entries":[)"
            R"({"id":10,"transaction_id":4,"account_id":5,"account_name":"餐饮支出",)"
            R"("debit_amount":10.0,"credit_amount":0.0,"memo":null},)"
            R"({"id":11,"transaction_id":4,"account_id":99,"account_name":null,)"
            R"("debit_amount":0.0,"credit_amount":10.25,"memo":"card"}]})");
}

TEST(Serialize, ReportsWriteTheirListsAndTotalsMemberByMember) {
  Account cash{1, "1000", "Cash", "asset", std::nullopt, true, "t"};
  BalanceSheet sheet{"2025-03-31", {{cash, 5.5}}, {}, {}, 5.5, 0.0, -0.0};
  // The -0.0 total keeps its sign in the output.
  EXPECT_EQ(written(sheet, serialize_balance_sheet),
            R"({"as_of":"2025-03-31","asset_accounts":[{"account":{"id":1,"code":"1000",)"
            R"("name":"Cash","type":"asset","parent_id":null,"is_active":true,"created_at":"t"},)"
            R"("balance":5.5}],"liability_accounts":[],"equity_accounts":[],)"
            R"("total_assets":5.5,"total_liabilities":0.0,"total_equity":-0.0})");

  IncomeSummary summary{"2025-03-01", "2025-03-31", {}, {}, 0.0, 0.0, 0.0};
  EXPECT_EQ(written(summary, serialize_income_summary),
            R"({"from":"2025-03-01","to":"2025-03-31","income_accounts":[],"expense_accounts":[],)"
            R"("total_income":0.0,"total_expenses":0.0,"net_income":0.0})");

  Dashboard dashboard{0.0, 0.0, 0.0, -0.0, -0.0, {}, 15};
  EXPECT_EQ(written(dashboard, serialize_dashboard),
            R"({"total_assets":0.0,"total_liabilities":0.0,"net_worth":0.0,)"
            R"("income_this_month":-0.0,"expense_this_month":-0.0,"recent_transactions":[],)"
            R"("account_count":15})");
}

TEST(Serialize, FlatRecordsAndNonFiniteAmounts) {
  AccountInfo info{2, "1100", "Bank", "asset", 1, std::numeric_limits<double>::infinity()};
  // An infinite balance is written as null.
  EXPECT_EQ(written(info, serialize_account_info),
            R"({"id":2,"code":"1100","name":"Bank","type":"asset","parent_id":1,"balance":null})");

  TrialBalanceRow row{"2100", "信用卡", "liability", 0.0, -12.5};
  EXPECT_EQ(written(row, serialize_trial_balance_row),
            R"({"account_code":"2100","account_name":"信用卡","account_type":"liability",)"
            R"("debit_balance":0.0,"credit_balance":-12.5})");

  Institution bank{150, "CN", "My Bank", std::nullopt, "city_bank", std::nullopt, true, 0, "t"};
  EXPECT_EQ(written(bank, serialize_institution),
            R"({"id":150,"country":"CN","name":"My Bank","short_name":null,"category":"city_bank",)"
            R"("logo_url":null,"is_active":true,"sort_order":0,"created_at":"t"})");

  AccountSubtypeOption option{"cd", "大额存单", "CD"};
  EXPECT_EQ(written(option, serialize_account_subtype_option),
            R"({"value":"cd","display_zh":"大额存单","display_en":"CD"})");
}

}  // namespace
}  // namespace tarnwick
