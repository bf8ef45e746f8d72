/*
 * Turns ledger records into compact JSON text appended to a caller's string. Each serializer puts
 * one ObjectWriter on the stack: its constructor writes the opening brace, and each member call
 * writes a comma when needed, then the key and the value. Its destructor writes the closing brace
 * when the function returns. Nested records share the same string: key() returns the string just
 * after a key, so another serializer can append a whole object or array as that member's value.
 */
#include "ledger/serialize.hpp"

#include "base/json_out.hpp"

namespace tarnwick {
namespace {

// Writes one object member by member; the first member opens the object.
class ObjectWriter {
 public:
  // The opening brace is written at once and the matching one only by the destructor, which is why
  // each serializer keeps its writer alive until it returns.
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~ObjectWriter() { out_ += '}'; }

  // Every key after the first gets a leading comma. It returns the buffer so the caller writes
  // exactly one value right after it; writing none would leave a key with no value.
  std::string& key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    append_json_key(out_, name);
    return out_;
  }

  void text(std::string_view name, std::string_view value) { append_json_string(key(name), value); }
  void optional_text(std::string_view name, const std::optional<std::string>& value) {
    append_json_optional_string(key(name), value);
  }
  void integer(std::string_view name, std::int64_t value) { append_json_int(key(name), value); }
  void optional_integer(std::string_view name, const std::optional<std::int64_t>& value) {
    append_json_optional_int(key(name), value);
  }
  void number(std::string_view name, double value) { append_json_float(key(name), value); }
  void flag(std::string_view name, bool value) { append_json_bool(key(name), value); }
  // Arrays go through serialize_list, which calls write(out, element) for each element, so any
  // serializer of the (string&, element) shape fits here.
  template <class List, class Writer>
  void list(std::string_view name, const List& values, Writer write) {
    serialize_list(key(name), values, write);
  }

 private:
  // Refers to the caller's buffer, so the writer must not outlive it.
  std::string& out_;
  bool first_ = true;
};

}  // namespace

void serialize_account(std::string& out, const Account& account) {
  ObjectWriter o(out);
  o.integer("id", account.id);
  o.text("code", account.code);
  o.text("name", account.name);
  o.text("type", account.type);
  o.optional_integer("parent_id", account.parent_id);
  o.flag("is_active", account.is_active);
  o.text("created_at", account.created_at);
}

void serialize_institution(std::string& out, const Institution& institution) {
  ObjectWriter o(out);
  o.integer("id", institution.id);
  o.text("country", institution.country);
  o.text("name", institution.name);
  o.optional_text("short_name", institution.short_name);
  o.text("category", institution.category);
  o.optional_text("logo_url", institution.logo_url);
  o.flag("is_active", institution.is_active);
  o.integer("sort_order", institution.sort_order);
  o.text("created_at", institution.created_at);
}

void serialize_entry(std::string& out, const Entry& entry) {
  ObjectWriter o(out);
  o.integer("id", entry.id);
  o.integer("transaction_id", entry.transaction_id);
  o.integer("account_id", entry.account_id);
  o.optional_text("account_name", entry.account_name);
  o.number("debit_amount", entry.debit_amount);
  o.number("credit_amount", entry.credit_amount);
  o.optional_text("memo", entry.memo);
}

void serialize_transaction(std::string& out, const Transaction& transaction) {
  ObjectWriter o(out);
  o.integer("id", transaction.id);
  o.text("date", transaction.date);
  o.text("memo", transaction.memo);
  o.flag("is_voided", transaction.is_voided);
  o.optional_text("created_at", transaction.created_at);
  // The entries array comes after the scalar members, and each entry is a full object written by
  // serialize_entry.
  o.list("entries", transaction.entries, serialize_entry);
}

void serialize_account_balance(std::string& out, const AccountBalance& balance) {
  ObjectWriter o(out);
  // The account is nested: key() leaves the buffer just after the "account" key, and
  // serialize_account appends a complete object there. That object's writer closes its braces
  // before the balance member is added.
  serialize_account(o.key("account"), balance.account);
  o.number("balance", balance.balance);
}

void serialize_account_info(std::string& out, const AccountInfo& info) {
  ObjectWriter o(out);
  o.integer("id", info.id);
  o.text("code", info.code);
  o.text("name", info.name);
  o.text("type", info.type);
  o.optional_integer("parent_id", info.parent_id);
  o.number("balance", info.balance);
}

void serialize_trial_balance_row(std::string& out, const TrialBalanceRow& row) {
  ObjectWriter o(out);
  o.text("account_code", row.account_code);
  o.text("account_name", row.account_name);
  o.text("account_type", row.account_type);
  o.number("debit_balance", row.debit_balance);
  o.number("credit_balance", row.credit_balance);
}

void serialize_account_subtype_option(std::string& out, const AccountSubtypeOption& option) {
  ObjectWriter o(out);
  o.text("value", option.value);
  o.text("display_zh", option.display_zh);
  o.text("display_en", option.display_en);
}

void serialize_balance_sheet(std::string& out, const BalanceSheet& sheet) {
  ObjectWriter o(out);
  o.text("as_of", sheet.as_of);
  // Output order follows the calls: the three account lists, then the totals. Each list element is
  // an object of account and balance.
  o.list("asset_accounts", sheet.asset_accounts, serialize_account_balance);
  o.list("liability_accounts", sheet.liability_accounts, serialize_account_balance);
  o.list("equity_accounts", sheet.equity_accounts, serialize_account_balance);
  o.number("total_assets", sheet.total_assets);
  o.number("total_liabilities", sheet.total_liabilities);
  o.number("total_equity", sheet.total_equity);
}

void serialize_income_summary(std::string& out, const IncomeSummary& summary) {
  ObjectWriter o(out);
  o.text("from", summary.from);
  o.text("to", summary.to);
  o.list("income_accounts", summary.income_accounts, serialize_account_balance);
  o.list("expense_accounts", summary.expense_accounts, serialize_account_balance);
  o.number("total_income", summary.total_income);
  o.number("total_expenses", summary.total_expenses);
  o.number("net_income", summary.net_income);
}

void serialize_dashboard(std::string& out, const Dashboard& dashboard) {
  ObjectWriter o(out);
  o.number("total_assets", dashboard.total_assets);
  o.number("total_liabilities", dashboard.total_liabilities);
  o.number("net_worth", dashboard.net_worth);
  o.number("income_this_month", dashboard.income_this_month);
  o.number("expense_this_month", dashboard.expense_this_month);
  // Recent transactions carry their entries, so each element nests its own entries array.
  o.list("recent_transactions", dashboard.recent_transactions, serialize_transaction);
  o.integer("account_count", dashboard.account_count);
}

}  // namespace tarnwick
