/*
 * Converts the current row of a query into an Account, Transaction or Entry by fixed column
 * position, and walks a query to the next row that converts. The read_*_row functions stop at the
 * first column that fails to convert. next_row wraps one of them and skips such rows, so only a
 * failing step ends the walk with an error.
 */
#include "ledger/rows.hpp"

#include "db/columns.hpp"

namespace tarnwick {
namespace {

// Steps until a row converts. A row whose reader fails is dropped without notice, and a step that
// yields false at the end of the rows gives nothing.
template <class Record>
Result<std::optional<Record>> next_row(Statement& query, Result<Record> (*read)(const Statement&)) {
  while (TRY(query.step())) {
    if (auto record = read(query)) return std::move(*record);
  }
  return std::nullopt;
}

}  // namespace

Result<Account> read_account_row(const Statement& row) {
  Account account;
  // Positions must match the query's SELECT list, so reordering its columns needs the same change
  // here.
  account.id = TRY(read_integer(row, 0));
  account.code = TRY(read_text(row, 1));
  account.name = TRY(read_text(row, 2));
  account.type = TRY(read_text(row, 3));
  account.parent_id = TRY(read_optional_integer(row, 4));
  account.is_active = TRY(read_flag(row, 5));
  account.created_at = TRY(read_text(row, 6));
  return account;
}

Result<Transaction> read_transaction_row(const Statement& row) {
  Transaction transaction;
  transaction.id = TRY(read_integer(row, 0));
  transaction.date = TRY(read_text(row, 1));
  transaction.memo = TRY(read_text(row, 2));
  transaction.is_voided = TRY(read_flag(row, 3));
  transaction.created_at = TRY(read_optional_text(row, 4));
  return transaction;
}

Result<Entry> read_entry_row(const Statement& row) {
  Entry entry;
  entry.id = TRY(read_integer(row, 0));
  entry.transaction_id = TRY(read_integer(row, 1));
  entry.account_id = TRY(read_integer(row, 2));
  entry.account_name = TRY(read_optional_text(row, 3));
  entry.debit_amount = TRY(read_float(row, 4));
  entry.credit_amount = TRY(read_float(row, 5));
  entry.memo = TRY(read_optional_text(row, 6));
  return entry;
}

Result<std::optional<Account>> next_account_row(Statement& query) {
  return next_row(query, read_account_row);
}

Result<std::optional<Transaction>> next_transaction_row(Statement& query) {
  return next_row(query, read_transaction_row);
}

Result<std::optional<Entry>> next_entry_row(Statement& query) {
  return next_row(query, read_entry_row);
}

}  // namespace tarnwick
