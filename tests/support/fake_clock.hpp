#pragma once

#include <chrono>
#include <vector>

#include "base/clock.hpp"

// A clock for tests: "now" and "today" are whatever the test sets, sleeping returns at
// once, is recorded and moves "now" on by the time slept. Put it in place with
// tarnwick::ScopedClock.
class FakeClock final : public tarnwick::Clock {
 public:
  explicit FakeClock(tarnwick::LocalDate today = {2025, 6, 15},
                     std::chrono::system_clock::time_point now = {})
      : today_(today), now_(now) {}

  std::chrono::system_clock::time_point now() override { return now_; }
  tarnwick::LocalDate today() override {
    ++today_reads_;
    return today_;
  }
  void sleep_for(std::chrono::milliseconds duration) override {
    sleeps_.push_back(duration);
    now_ += duration;
  }

  void set_today(tarnwick::LocalDate today) { today_ = today; }
  void set_now(std::chrono::system_clock::time_point now) { now_ = now; }

  const std::vector<std::chrono::milliseconds>& sleeps() const { return sleeps_; }
  int today_reads() const { return today_reads_; }

 private:
  tarnwick::LocalDate today_;
  std::chrono::system_clock::time_point now_;
  std::vector<std::chrono::milliseconds> sleeps_;
  int today_reads_ = 0;
};
