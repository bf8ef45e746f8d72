#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "base/result.hpp"
#include "ledger/records.hpp"

namespace tarnwick {

// Institutions added by the user sort after the seeded ones of their category.
inline constexpr std::int64_t CUSTOM_INSTITUTION_SORT_ORDER = 999;

// The data commands over the institutions catalogue and the chart of accounts.
Result<std::vector<std::string>> cmd_get_countries(AppStateLock& state);
Result<std::vector<Institution>> cmd_get_institutions(AppStateLock& state,
                                                      const std::optional<std::string>& country,
                                                      const std::optional<std::string>& category);
Result<Institution> cmd_add_institution(AppStateLock& state, const std::string& country,
                                        const std::string& name,
                                        const std::optional<std::string>& short_name,
                                        const std::string& category);
Result<Account> cmd_create_account(AppStateLock& state, const std::string& code,
                                   const std::string& name, const std::string& account_type,
                                   std::optional<std::int64_t> parent_id,
                                   std::optional<std::int64_t> institution_id,
                                   const std::optional<std::string>& account_subtype);

}  // namespace tarnwick
