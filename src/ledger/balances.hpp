#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/sqlite.hpp"

namespace tarnwick {

// The balance of the account and all its descendants over the transactions not
// voided (with `as_of`, only those dated on or before it, compared as text), signed
// by the asked account's type for the whole subtree. An empty credit-normal account
// gives negative zero.
Result<double> get_account_balance(Connection& conn, std::int64_t account_id,
                                   const std::optional<std::string>& as_of);

}  // namespace tarnwick
