/*
 * add folds each finite value through the partials from the smallest upward, keeping every
 * rounding error as a new partial. value rounds the partials back, starting from the largest.
 * Non-finite values bypass the partials into one accumulator, which value returns first.
 */
#include "ledger/exact_sum.hpp"

#include <cmath>
#include <utility>

namespace tarnwick {

void ExactSum::add(double value) {
  if (!std::isfinite(value)) {
    non_finite_ += value;
    return;
  }
  // Adding 1.0 to partials [1e16]: high rounds to 1e16 and low is 1.0, giving [1.0, 1e16]. Nonzero
  // errors are rewritten in place at kept, and zero ones are dropped.
  std::size_t kept = 0;
  for (double partial : partials_) {
    if (std::abs(value) < std::abs(partial)) std::swap(value, partial);
    const double high = value + partial;
    if (!std::isfinite(high)) {
      non_finite_ += high;
      return;
    }
    const double low = partial - (high - value);
    if (low != 0.0) partials_[kept++] = low;
    value = high;
  }
  partials_.resize(kept);
  partials_.push_back(value);
}

void ExactSum::subtract(const ExactSum& other) {
  non_finite_ -= other.non_finite_;
  for (double partial : other.partials_) add(-partial);
}

double ExactSum::value() const {
  if (!std::isfinite(non_finite_)) return non_finite_;
  // An empty sum is +0.0.
  if (partials_.empty()) return 0.0;
  // From the largest partial down, until the rest no longer changes the sum.
  auto next = partials_.rbegin();
  double high = *next++;
  double low = 0.0;
  while (next != partials_.rend()) {
    const double value = high;
    const double partial = *next++;
    high = value + partial;
    low = partial - (high - value);
    if (low != 0.0) break;
  }
  // Half-way between two doubles: the partials below tell which way to round.
  if (next != partials_.rend() && ((low < 0 && *next < 0) || (low > 0 && *next > 0))) {
    const double twice = low * 2;
    const double rounded = high + twice;
    if (twice == rounded - high) high = rounded;
  }
  return high;
}

}  // namespace tarnwick
