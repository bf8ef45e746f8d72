#pragma once

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "db/sqlite.hpp"

namespace tarnwick {

// Every account below the given one, in pre-order (each child followed by its own
// descendants); the account itself is not listed. A subtree whose child query fails
// is left out; only the given account's own query failing is an error.
Result<std::vector<std::int64_t>> get_descendant_ids(Connection& conn, std::int64_t account_id);

// The ids of the child query's rows; rows without an integer id are skipped, and a
// failing step ends the list.
std::vector<std::int64_t> collect_child_ids(Statement& children);

}  // namespace tarnwick
