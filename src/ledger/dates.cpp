#include "ledger/dates.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "base/calendar.hpp"

namespace tarnwick {
namespace {

std::vector<std::string_view> split_at_hyphens(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto hyphen = text.find('-');
    parts.push_back(text.substr(0, hyphen));
    if (hyphen == std::string_view::npos) return parts;
    text.remove_prefix(hyphen + 1);
  }
}

// One or more ASCII digits after an optional single "+", within `max`.
std::optional<std::int64_t> read_number(std::string_view part, std::int64_t max) {
  if (part.starts_with('+')) part.remove_prefix(1);
  if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc() || end != part.data() + part.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

// A real proleptic Gregorian date: year an i32, month and day u32 before the check.
std::optional<LocalDate> read_calendar_date(std::string_view text) {
  auto parts = split_at_hyphens(text);
  if (parts.size() != 3) return std::nullopt;
  auto year = read_number(parts[0], std::numeric_limits<std::int32_t>::max());
  auto month = read_number(parts[1], std::numeric_limits<std::uint32_t>::max());
  auto day = read_number(parts[2], std::numeric_limits<std::uint32_t>::max());
  if (!year || !month || !day) return std::nullopt;
  if (!is_calendar_date(*year, *month, *day)) return std::nullopt;
  return LocalDate{static_cast<int>(*year), static_cast<unsigned>(*month),
                   static_cast<unsigned>(*day)};
}

LocalDate day_before(LocalDate date) {
  if (date.day > 1) return {date.year, date.month, date.day - 1};
  if (date.month > 1) return {date.year, date.month - 1, days_in_month(date.year, date.month - 1)};
  return {date.year - 1, 12, 31};
}

}  // namespace

std::string format_date(const LocalDate& date) {
  char text[32];
  long long year = date.year;
  std::snprintf(text, sizeof text, "%s%04lld-%02u-%02u", year < 0 ? "-" : "",
                year < 0 ? -year : year, date.month, date.day);
  return text;
}

std::string period_start_bound(std::string_view from) {
  // A date that reads but does not exist (2024-02-30) is treated like one that does
  // not read, so the call still answers.
  auto start = read_calendar_date(from);
  return start ? format_date(day_before(*start)) : std::string(from);
}

}  // namespace tarnwick
