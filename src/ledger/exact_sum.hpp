#pragma once

#include <vector>

namespace tarnwick {

// A sum of doubles that loses no addend to rounding: it keeps the running total as
// non-overlapping partials (Shewchuk's method) and rounds only when asked. Once an
// addend or a partial is not finite, the sum is not finite either.
class ExactSum {
 public:
  void add(double value);
  void subtract(const ExactSum& other);
  // The exact sum rounded to the nearest double.
  double value() const;

 private:
  std::vector<double> partials_;  // ascending magnitude
  double non_finite_ = 0.0;       // 0 until something overflowed; then ±inf or NaN
};

}  // namespace tarnwick
