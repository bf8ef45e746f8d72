/*
 * Maps a category code to the fixed list of sub-type options offered for it, each option with a
 * stored value and two display labels. The tables are built once, and each call returns a copy of
 * one of them.
 */
#include "ledger/subtypes.hpp"

#include <array>

namespace tarnwick {
namespace {

const std::vector<AccountSubtypeOption> BANK_DEPOSIT = {
    {"checking", "活期账户", "Checking"},
    {"savings", "储蓄账户", "Savings"},
    {"time_deposit", "定期存款", "Time Deposit"},
    {"cd", "大额存单", "CD"},
    {"wealth_mgmt", "理财产品", "Wealth Management"},
    {"other_bank", "其他", "Other"},
};

const std::vector<AccountSubtypeOption> SECURITIES = {
    {"stock", "股票账户", "Stock"},
    {"mutual_fund", "基金账户", "Mutual Fund"},
    {"bond", "债券账户", "Bond"},
    {"option_futures", "期权/期货", "Options/Futures"},
    {"other_security", "其他证券", "Other"},
};

const std::vector<AccountSubtypeOption> INSURANCE = {
    {"life_insurance", "寿险", "Life Insurance"},
    {"annuity", "年金", "Annuity"},
    {"unit_linked", "投资连结险", "Unit-Linked"},
    {"other_insurance", "其他保险", "Other"},
};

const std::vector<AccountSubtypeOption> LOANS = {
    {"mortgage", "住房按揭贷款", "Mortgage"},
    {"auto_loan", "汽车贷款", "Auto Loan"},
    {"student_loan", "助学贷款", "Student Loan"},
    {"business_loan", "创业贷款", "Business Loan"},
    {"credit_card", "信用卡", "Credit Card"},
    {"other_loan", "其他贷款", "Other"},
};

// All six of these codes share the loan list, and matching is by exact text.
constexpr std::array<std::string_view, 6> LOAN_CODES = {"20-01", "20-02", "20-03",
                                                        "20-04", "20-05", "20-09"};

}  // namespace

// Codes are tested in order against exact strings. For example, "20-09" returns the loan list,
// while "20-06" or "10-1" returns an empty list.
std::vector<AccountSubtypeOption> get_account_subtypes(std::string_view category) {
  if (category == "10-01") return BANK_DEPOSIT;
  if (category == "10-02") return SECURITIES;
  if (category == "10-03") return INSURANCE;
  for (std::string_view code : LOAN_CODES) {
    if (category == code) return LOANS;
  }
  return {};
}

}  // namespace tarnwick
