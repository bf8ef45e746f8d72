#include "base/clock.hpp"

#include <ctime>
#include <thread>

namespace tarnwick {
namespace {

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }

  LocalDate today() override {
    std::time_t seconds = std::chrono::system_clock::to_time_t(now());
    // localtime_r reads the machine's zone only once a process; tzset reads it again
    // whenever it has changed since.
    tzset();
    std::tm local{};
    localtime_r(&seconds, &local);
    return LocalDate{local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                     static_cast<unsigned>(local.tm_mday)};
  }

  void sleep_for(std::chrono::milliseconds duration) override {
    std::this_thread::sleep_for(duration);
  }
};

SystemClock system_clock_instance;
Clock* current = &system_clock_instance;

}  // namespace

Clock& clock() { return *current; }

ScopedClock::ScopedClock(Clock& replacement) : previous_(current) { current = &replacement; }

ScopedClock::~ScopedClock() { current = previous_; }

}  // namespace tarnwick
