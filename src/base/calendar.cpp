/*
 * Answers month lengths and date validity in the proleptic Gregorian calendar; is_calendar_date
 * checks the month range first, so days_in_month is only reached with months 1 to 12.
 */
#include "base/calendar.hpp"

namespace tarnwick {
namespace {

bool is_leap_year(std::int64_t year) {
  // For example, 1900 is divisible by 100 but not 400, so it is not a leap year, while 2000 is.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

unsigned days_in_month(std::int64_t year, unsigned month) {
  static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table is indexed from zero, so month 2 reads DAYS[1].
  return month == 2 && is_leap_year(year) ? 29 : DAYS[month - 1];
}

bool is_calendar_date(std::int64_t year, std::int64_t month, std::int64_t day) {
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= days_in_month(year, static_cast<unsigned>(month));
}

}  // namespace tarnwick
