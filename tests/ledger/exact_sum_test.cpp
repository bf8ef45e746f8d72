/*
 * Tests ExactSum, which adds doubles with no loss and rounds only in value(). It also checks that
 * subtract combines two sums exactly, that an overflow stays infinite, and that infinities of
 * opposite sign or any NaN give NaN.
 */
#include "ledger/exact_sum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarnwick {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

double sum_of(const std::vector<double>& values) {
  ExactSum sum;
  for (double value : values) sum.add(value);
  return sum.value();
}

TEST(ExactSum, LosesNoAddendAndRoundsOnlyAtTheEnd) {
  struct Case {
    const char* name;
    std::vector<double> values;
    double expected;
  };
  // 1 + 2^-53 lies exactly half-way between 1 and 1 + 2^-52 and rounds to even, which is 1. The
  // added 2^-105 tips it upward. "large but finite" comes back to 1.7e308 without ever
  // overflowing.
  const std::vector<Case> cases = {
      {"nothing", {}, 0.0},
      {"small beside large", {1e17, 2.5, -1e17}, 2.5},
      // A compensated sum answers 0 here: its correction term rounds as well.
      {"errors of errors", {1e33, 1e17, 2.5, -1e33, -1e17}, 2.5},
      {"tenths", {0.1, 0.1, 0.1, -0.3}, 2.7755575615628914e-17},
      // Just above half-way between 1 and the next double: rounds up.
      {"half-way decided below", {1.0, 0x1p-53, 0x1p-105}, 1.0 + 0x1p-52},
      {"half-way to even", {1.0, 0x1p-53}, 1.0},
      {"large but finite", {1.7e308, -1.7e308, 1.7e308}, 1.7e308},
  };
  for (const Case& c : cases) EXPECT_EQ(sum_of(c.values), c.expected) << c.name;
}

TEST(ExactSum, IsNotFiniteOnceAnAdditionOverflows) {
  EXPECT_EQ(sum_of({1e308, 1e308}), INF);
  // -2e308 overflows to -INF, and adding 1e308 afterwards does not bring it back.
  EXPECT_EQ(sum_of({-1e308, -1e308, 1e308}), -INF);
  EXPECT_EQ(sum_of({1.0, INF}), INF);
  EXPECT_TRUE(std::isnan(sum_of({INF, -INF})));
  EXPECT_TRUE(std::isnan(sum_of({std::nan(""), 1.0})));
}

TEST(ExactSum, SubtractsExactlyAndCarriesAnOverflow) {
  ExactSum debits;
  for (double value : {1e17, 1.25, 1.25}) debits.add(value);
  ExactSum credits;
  credits.add(1e17);
  // Subtracting from a copy leaves debits unchanged. The 1e17 cancels exactly and leaves 1.25 +
  // 1.25.
  ExactSum difference = debits;
  difference.subtract(credits);
  EXPECT_EQ(difference.value(), 2.5);

  ExactSum overflowed;
  overflowed.add(1e308);
  overflowed.add(1e308);
  ExactSum both = overflowed;
  both.subtract(overflowed);
  // Overflow minus itself is infinity minus infinity, which gives NaN. Zero minus an overflow
  // gives -INF.
  EXPECT_TRUE(std::isnan(both.value()));
  ExactSum negative;
  negative.subtract(overflowed);
  EXPECT_EQ(negative.value(), -INF);
}

}  // namespace
}  // namespace tarnwick
