/*
 * Checks validate_password against a table of inputs, with today fixed at 2024-06-15 by a fake
 * clock, and checks that today is read from the installed clock at each call. A rejected input
 * gives FORM when it is not eight ASCII digits, INVALID_DATE when the digits name no real date,
 * and FUTURE when the date is real but after today. In the table, 18991231 is rejected while
 * 19000101 passes, and 19000229 fails while 20000229 passes.
 */
#include "commands/password_rule.hpp"

#include <gtest/gtest.h>

#include "support/fake_clock.hpp"

namespace tarnwick {
namespace {

constexpr const char* FORM = "密码必须为 8 位数字（YYYYMMDD 年月日格式）";
constexpr const char* INVALID_DATE = "密码日期无效";
constexpr const char* FUTURE = "密码不能是未来的日期";

struct RuleCase {
  const char* password;
  const char* error;  // nullptr when accepted
};

class ValidatePassword : public testing::TestWithParam<RuleCase> {};

TEST_P(ValidatePassword, AcceptsRealPastDatesOnly) {
  // The fake's day is set before ScopedClock installs it, so every check in this test sees
  // 2024-06-15.
  FakeClock fake;
  fake.set_today({2024, 6, 15});
  ScopedClock scoped(fake);
  const auto& c = GetParam();
  auto checked = validate_password(c.password);
  if (c.error == nullptr) {
    EXPECT_TRUE(checked.has_value()) << checked.error();
  } else {
    ASSERT_FALSE(checked.has_value()) << c.password;
    EXPECT_EQ(checked.error(), c.error) << c.password;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatePassword,
    testing::Values(RuleCase{"19000101", nullptr}, RuleCase{"18991231", INVALID_DATE},
                    RuleCase{"20000229", nullptr}, RuleCase{"20240229", nullptr},
                    RuleCase{"19000229", INVALID_DATE}, RuleCase{"20230229", INVALID_DATE},
                    RuleCase{"20230431", INVALID_DATE}, RuleCase{"20231301", INVALID_DATE},
                    RuleCase{"20230100", INVALID_DATE}, RuleCase{"20230001", INVALID_DATE},
                    // The calendar check comes before the one against today.
                    RuleCase{"99999999", INVALID_DATE}, RuleCase{"20240615", nullptr},
                    RuleCase{"20240616", FUTURE}, RuleCase{"21001231", FUTURE},
                    RuleCase{"2024-6-1", FORM}, RuleCase{"2024061", FORM},
                    RuleCase{"202406011", FORM}, RuleCase{"", FORM}, RuleCase{"2024 601", FORM},
                    // Eight full-width digits are 24 bytes.
                    RuleCase{"２０２４０６０１", FORM}));

TEST(ValidatePassword, TakesTodayFromTheClockAtTheMomentOfTheCheck) {
  FakeClock fake;
  ScopedClock scoped(fake);
  // The day is changed after installation. 21001231 is FUTURE one day before and accepted on the
  // day itself, so the check reads the clock at the moment of the call.
  fake.set_today({2100, 12, 30});
  EXPECT_EQ(validate_password("21001231").error(), FUTURE);
  fake.set_today({2100, 12, 31});
  EXPECT_TRUE(validate_password("21001231").has_value());
}

}  // namespace
}  // namespace tarnwick
