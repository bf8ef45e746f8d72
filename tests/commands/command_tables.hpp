/*
 * Gives, for each command that needs the app state, a name and JSON arguments that its argument
 * reader accepts, so tests can reach each body. KEY_COMMANDS holds the lock and password commands
 * and DATA_COMMANDS the bookkeeping ones; stateful_commands joins them, key ones first.
 */
#pragma once

#include <string>
#include <vector>

namespace tarnwick {

// A call with arguments that every argument reader accepts.
struct ValidCall {
  const char* name;
  const char* args;
};

// Twelve commands that the dispatch tests expect to refuse while the app is locked.
inline const std::vector<ValidCall> DATA_COMMANDS = {
    {"cmd_get_accounts", "{}"},
    {"cmd_get_dashboard", "{}"},
    {"cmd_get_transactions", R"({"limit":5})"},
    {"cmd_post_transaction", R"({"date":"2024-06-01","memo":"m","entries":[]})"},
    {"cmd_void_transaction", R"({"transactionId":1})"},
    {"cmd_get_balance_sheet", R"({"asOf":"2024-06-30"})"},
    {"cmd_get_trial_balance", "{}"},
    {"cmd_get_income_summary", R"({"from":"2024-06-01","to":"2024-06-30"})"},
    {"cmd_get_countries", "{}"},
    {"cmd_get_institutions", R"({"country":"CN"})"},
    {"cmd_add_institution", R"({"country":"CN","name":"n","category":"bank"})"},
    {"cmd_create_account", R"({"code":"9999","name":"n","accountType":"Asset"})"},
};

inline const std::vector<ValidCall> KEY_COMMANDS = {
    {"cmd_lock", "{}"},
    {"cmd_unlock", R"({"password":"20000101"})"},
    {"cmd_has_setup", "{}"},
    {"cmd_is_unlocked", "{}"},
    {"cmd_set_password", R"({"password":"20000101"})"},
    {"cmd_change_password", R"({"currentPassword":"20000101","newPassword":"20000102"})"},
    {"cmd_get_security_question", "{}"},
    {"cmd_forgot_password_verify", R"({"securityAnswer":"a"})"},
    {"cmd_forgot_password_reset", R"({"securityAnswer":"a","newPassword":"20000102"})"},
};

// Builds a fresh copy on each call, so a caller may change it without touching the tables.
inline std::vector<ValidCall> stateful_commands() {
  std::vector<ValidCall> all = KEY_COMMANDS;
  all.insert(all.end(), DATA_COMMANDS.begin(), DATA_COMMANDS.end());
  return all;
}

}  // namespace tarnwick
