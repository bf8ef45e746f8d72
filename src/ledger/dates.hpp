#pragma once

#include <string>
#include <string_view>

#include "base/clock.hpp"

namespace tarnwick {

// "%Y-%m-%d": the year with at least four digits, month and day with two.
std::string format_date(const LocalDate& date);

// The exclusive start bound of a period that begins on `from`: the day before it
// when `from` reads as a calendar date year-month-day, and `from` itself otherwise.
std::string period_start_bound(std::string_view from);

}  // namespace tarnwick
