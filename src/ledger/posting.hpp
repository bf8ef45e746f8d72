#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/sqlite.hpp"
#include "ledger/records.hpp"

namespace tarnwick {

// Checks the lines (not empty, balanced within AMOUNT_TOLERANCE, then line by line no
// negative amount, not both zero and neither above MAX_LINE_AMOUNT), stores the
// transaction and its lines in one database transaction and answers it as stored. Any
// failure stores nothing. The date and memo are stored as given.
Result<Transaction> post_transaction(Connection& conn, const std::string& date,
                                     const std::string& memo,
                                     const std::vector<EntryInput>& entries);

// Marks the transaction voided for good and answers it; its entries stay stored.
Result<Transaction> void_transaction(Connection& conn, std::int64_t id);

}  // namespace tarnwick
