/*
 * Checks that a CryptoManager is unlocked exactly while it holds a key. It starts locked, and lock
 * on a locked manager or a second set_key leaves the state as it was. No key length, zero
 * included, is refused.
 */
#include "crypto/crypto_manager.hpp"

#include <gtest/gtest.h>

#include "test_bytes.hpp"

namespace tarnwick {
namespace {

TEST(CryptoManager, IsUnlockedExactlyWhileAKeyIsHeld) {
  CryptoManager manager;
  EXPECT_FALSE(manager.is_unlocked());

  manager.lock();
  EXPECT_FALSE(manager.is_unlocked());

  manager.set_key(counting_bytes(32));
  EXPECT_TRUE(manager.is_unlocked());
  manager.set_key(counting_bytes(32));
  EXPECT_TRUE(manager.is_unlocked());

  manager.lock();
  EXPECT_FALSE(manager.is_unlocked());
  manager.lock();
  EXPECT_FALSE(manager.is_unlocked());
}

TEST(CryptoManager, AnyKeyUnlocksWhateverItsLength) {
  for (std::size_t length : {0u, 1u, 31u, 64u}) {
    CryptoManager manager;
    manager.set_key(counting_bytes(length));
    EXPECT_TRUE(manager.is_unlocked()) << length;
  }
}

}  // namespace
}  // namespace tarnwick
