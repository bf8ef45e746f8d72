#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "db/sqlite.hpp"
#include "ledger/records.hpp"

namespace tarnwick {

// List reads are lenient only about rows that do not convert, which are left out; a
// failing step fails the list, so no list is ever answered in part. The single read is
// strict: any failure, a missing row included, is an error.

// Every account, active or not, in ascending code (byte order).
Result<std::vector<Account>> list_accounts(Connection& conn);
// One transaction, voided or not, with its entries.
Result<Transaction> get_transaction(Connection& conn, std::int64_t id);
// Newest posting first, each with its entries; `only_active` leaves voided ones out
// before the limit counts. A negative limit puts no bound.
Result<std::vector<Transaction>> list_transactions(Connection& conn,
                                                   std::optional<std::int64_t> limit,
                                                   bool only_active);
// In posting order, with the account's name where the account row exists.
Result<std::vector<Entry>> list_transaction_entries(Connection& conn, std::int64_t transaction_id);

}  // namespace tarnwick
