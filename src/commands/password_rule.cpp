/*
 * Checks that a new password is an eight-digit real date between 1900 and 2100 and not after
 * today's local date.
 */
#include "commands/password_rule.hpp"

#include <algorithm>
#include <cstdio>

#include "base/calendar.hpp"
#include "base/clock.hpp"

namespace tarnwick {
namespace {

int digits_value(std::string_view digits) {
  int value = 0;
  // Only called on all-digit text, so each character adds a value from 0 to 9.
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

Status validate_password(std::string_view password) {
  bool all_digits =
      std::all_of(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (password.size() != 8 || !all_digits) {
    return fail("密码必须为 8 位数字（YYYYMMDD 年月日格式）");
  }
  int year = digits_value(password.substr(0, 4));
  int month = digits_value(password.substr(4, 2));
  int day = digits_value(password.substr(6, 2));
  if (year < 1900 || year > 2100 || !is_calendar_date(year, month, day)) {
    return fail("密码日期无效");
  }
  LocalDate today = clock().today();
  char today_text[16];
  std::snprintf(today_text, sizeof today_text, "%04d%02u%02u", today.year, today.month, today.day);
  // Equal-length YYYYMMDD strings compare in date order, so a password one day after today
  // compares greater and is refused.
  if (password > std::string_view(today_text)) return fail("密码不能是未来的日期");
  return {};
}

}  // namespace tarnwick
