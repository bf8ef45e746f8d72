#pragma once

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "db/sqlite.hpp"

namespace tarnwick {

// Every account below the given one, in pre-order (each child followed by its own
// descendants); the account itself is not listed. A child query that fails anywhere in
// the tree fails the whole walk.
Result<std::vector<std::int64_t>> get_descendant_ids(Connection& conn, std::int64_t account_id);

// The ids of the child query's rows; rows without an integer id are skipped, and a
// failing step is the engine's error.
Result<std::vector<std::int64_t>> collect_child_ids(Statement& children);

}  // namespace tarnwick
