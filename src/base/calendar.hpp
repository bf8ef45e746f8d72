#pragma once

#include <cstdint>

namespace tarnwick {

// The proleptic Gregorian calendar: leap years by the 4/100/400 rule.
unsigned days_in_month(std::int64_t year, unsigned month);

// Whether the three numbers name a real day (month 1 to 12, day within its month).
bool is_calendar_date(std::int64_t year, std::int64_t month, std::int64_t day);

}  // namespace tarnwick
