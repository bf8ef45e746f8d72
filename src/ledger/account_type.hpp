#pragma once

#include <array>
#include <string_view>

namespace tarnwick {

// The account types as stored in accounts.type; compared as exact texts.
struct AccountType {
  static constexpr std::string_view ASSET = "asset";
  static constexpr std::string_view LIABILITY = "liability";
  static constexpr std::string_view EQUITY = "equity";
  static constexpr std::string_view INCOME = "income";
  static constexpr std::string_view EXPENSE = "expense";
};

// Every type, in the order in which messages list them.
inline constexpr std::array<std::string_view, 5> ACCOUNT_TYPES = {
    AccountType::ASSET, AccountType::LIABILITY, AccountType::EQUITY, AccountType::INCOME,
    AccountType::EXPENSE};

// Amounts within this of each other are equal; an amount within it of zero is zero.
inline constexpr double AMOUNT_TOLERANCE = 0.001;

// The largest debit or credit of one line. It bounds a line, not a balance: a double
// holds every cent only below 2^46 (about 7.0e13), and a balance that many lines add up
// past that no longer does, which no household book comes near.
inline constexpr double MAX_LINE_AMOUNT = 999999999999.99;

// Asset and expense balances grow with debits; the other types grow with credits.
inline bool is_debit_normal(std::string_view type) {
  return type == AccountType::ASSET || type == AccountType::EXPENSE;
}

}  // namespace tarnwick
