#pragma once

#include <optional>

#include "base/result.hpp"
#include "db/sqlite.hpp"
#include "ledger/records.hpp"

namespace tarnwick {

// Strict conversions of the current row, columns in the order of the engine's
// SELECT lists; the first column that does not convert gives its message.
Result<Account> read_account_row(const Statement& row);
// The entries start empty.
Result<Transaction> read_transaction_row(const Statement& row);
Result<Entry> read_entry_row(const Statement& row);

// Lenient row readers: the next row that converts, or nothing at the end of the
// rows. A failing step is the engine's error, never the end of the rows.
Result<std::optional<Account>> next_account_row(Statement& query);
Result<std::optional<Transaction>> next_transaction_row(Statement& query);
Result<std::optional<Entry>> next_entry_row(Statement& query);

}  // namespace tarnwick
