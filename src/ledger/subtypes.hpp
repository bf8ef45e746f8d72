#pragma once

#include <string_view>
#include <vector>

#include "ledger/records.hpp"

namespace tarnwick {

// The sub-types offered for a category code ("10-01" and so on); an unknown code
// gives the empty list.
std::vector<AccountSubtypeOption> get_account_subtypes(std::string_view category);

}  // namespace tarnwick
