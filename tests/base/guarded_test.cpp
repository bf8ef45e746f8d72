/*
 * Tests Guarded, a value reached only through lock(), which answers either the held value or
 * BROKEN_LOCK_DESCRIPTION. The lock breaks for good once a holder is left by an exception. An
 * exception that merely passes while an unrelated holder comes and goes leaves it whole, and
 * lock_or_stop ends the process with its message on a broken lock.
 */
#include "base/guarded.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnwick {
namespace {

TEST(Guarded, GivesTheValueWhileHeld) {
  Guarded<int> counter(1);
  {
    auto guard = counter.lock();
    ASSERT_TRUE(guard.has_value());
    **guard += 41;
  }
  EXPECT_EQ(**counter.lock(), 42);
}

TEST(Guarded, AHolderFailingWhileHoldingBreaksTheLockForGood) {
  Guarded<int> counter(0);
  try {
    auto guard = counter.lock();
    **guard = 7;
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  // Both attempts fail, so a failed lock() does not repair the break.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto again = counter.lock();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), BROKEN_LOCK_DESCRIPTION);
  }
}

// The holder here is made and released inside a destructor while another exception unwinds. It is
// not itself left by that exception, so the lock stays whole and keeps the increment.
TEST(Guarded, ALockTakenDuringUnwindingAndReleasedNormallyStaysWhole) {
  Guarded<int> counter(0);
  struct TakesLockInDestructor {
    Guarded<int>& guarded;
    ~TakesLockInDestructor() { **guarded.lock() += 1; }
  };
  try {
    TakesLockInDestructor taker{counter};
    throw std::runtime_error("unrelated failure");
  } catch (const std::runtime_error&) {
  }
  auto guard = counter.lock();
  ASSERT_TRUE(guard.has_value());
  EXPECT_EQ(**guard, 1);
}

TEST(GuardedDeathTest, LockOrStopEndsTheProgramWithTheMessage) {
  Guarded<int> counter(0);
  try {
    auto guard = counter.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  // EXPECT_EXIT runs the call in a child and checks exit code 1 and the message on standard error.
  EXPECT_EXIT(counter.lock_or_stop("Database Mutex poisoned"), testing::ExitedWithCode(1),
              "Database Mutex poisoned");
}

}  // namespace
}  // namespace tarnwick
