#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/sqlite.hpp"
#include "ledger/records.hpp"

namespace tarnwick {

// How many of the latest transactions the dashboard shows.
inline constexpr std::int64_t DASHBOARD_RECENT_LIMIT = 5;

// The home-screen figures for today's local date, read once from the clock: the
// balance sheet as of today, this month's income and expense (negative zero when no
// account moved), the latest transactions not voided (by posting order, whatever
// their date) and the number of accounts.
Result<Dashboard> get_dashboard(Connection& conn);

}  // namespace tarnwick
