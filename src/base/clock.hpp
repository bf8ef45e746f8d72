#pragma once

#include <chrono>

namespace tarnwick {

// A calendar date in the local time zone.
struct LocalDate {
  int year;
  unsigned month;  // 1 to 12
  unsigned day;    // 1 to 31
};

// Time and waiting, behind one seam so tests can fix "today" and never wait.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() = 0;
  virtual LocalDate today() = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// The clock the program uses: the system's, unless a test has put another in place.
Clock& clock();

// Puts a clock in place of the program's for the lifetime of this object.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& replacement);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace tarnwick
