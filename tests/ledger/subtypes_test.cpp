/*
 * Checks get_account_subtypes, which maps an exact category code to its ordered list of subtype
 * options, each with a value and Chinese and English labels; any other code gives an empty list.
 */
#include "ledger/subtypes.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

std::vector<std::string> values(const std::vector<AccountSubtypeOption>& options) {
  std::vector<std::string> out;
  for (const auto& o : options) out.push_back(o.value);
  return out;
}

TEST(Subtypes, EachCategoryGivesItsListInOrderEndingWithItsCatchAll) {
  using V = std::vector<std::string>;
  EXPECT_EQ(values(get_account_subtypes("10-01")),
            (V{"checking", "savings", "time_deposit", "cd", "wealth_mgmt", "other_bank"}));
  EXPECT_EQ(values(get_account_subtypes("10-02")),
            (V{"stock", "mutual_fund", "bond", "option_futures", "other_security"}));
  EXPECT_EQ(values(get_account_subtypes("10-03")),
            (V{"life_insurance", "annuity", "unit_linked", "other_insurance"}));
  // 20-01 through 20-05 and 20-09 all share this one loan list.
  const V loans{"mortgage", "auto_loan", "student_loan", "business_loan", "credit_card", "other_loan"};
  for (const char* code : {"20-01", "20-02", "20-03", "20-04", "20-05", "20-09"}) {
    EXPECT_EQ(values(get_account_subtypes(code)), loans) << code;
  }
  auto deposit = get_account_subtypes("10-01");
  EXPECT_EQ(deposit.back().display_zh, "其他");
  EXPECT_EQ(deposit.back().display_en, "Other");
  EXPECT_EQ(get_account_subtypes("10-02").back().display_zh, "其他证券");
  EXPECT_EQ(get_account_subtypes("20-01")[0].display_zh, "住房按揭贷款");
}

TEST(Subtypes, OnlyExactKnownCodesMatch) {
  // Matching is exact: neighbouring codes, a trailing space, a shortened code and the empty string
  // all give an empty list.
  for (const char* code : {"20-06", "20-07", "20-08", "10-1", "10-01 ", "1001", "", "20-"}) {
    EXPECT_TRUE(get_account_subtypes(code).empty()) << code;
  }
}

}  // namespace
}  // namespace tarnwick
