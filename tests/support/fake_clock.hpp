#pragma once

#include <chrono>
#include <vector>

#include "base/clock.hpp"

// A clock that stands still until told otherwise; a sleep is recorded and moves it on
// at once, so nothing waits for real.
class FakeClock final : public tarnwick::Clock {
 public:
  std::chrono::system_clock::time_point now() override { return now_; }
  tarnwick::LocalDate today() override { return today_; }
  void sleep_for(std::chrono::milliseconds duration) override {
    sleeps.push_back(duration);
    now_ += duration;
  }

  void set_now(std::chrono::system_clock::time_point now) { now_ = now; }
  void set_today(tarnwick::LocalDate today) { today_ = today; }

  std::vector<std::chrono::milliseconds> sleeps;

 private:
  std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
  tarnwick::LocalDate today_{2024, 6, 15};
};
