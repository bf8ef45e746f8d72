// Its own executable: it replaces the global allocation functions to look at memory
// just before it goes back to the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "crypto/crypto_manager.hpp"
#include "test_bytes.hpp"

namespace {

// Address of the one buffer under watch. note_release clears it at the first release it sees, so a
// later block the heap hands out at the same address is not taken for the watched buffer.
const void* watched = nullptr;
std::size_t watched_size = 0;
bool watched_was_freed = false;
bool watched_was_cleansed = false;

// Called from both replaced delete operators before free, while the bytes still belong to the
// process. It checks whether all watched_size bytes are zero; null and every other pointer pass
// through untouched.
void note_release(void* p) {
  if (p == nullptr || p != watched) return;
  const auto* bytes = static_cast<const unsigned char*>(p);
  watched_was_freed = true;
  watched_was_cleansed =
      std::all_of(bytes, bytes + watched_size, [](unsigned char b) { return b == 0; });
  watched = nullptr;
}

// Takes the buffer's address and size at this moment and resets both flags. It must come after the
// buffer's last reallocation, since growing moves the data to another block.
void watch(const tarnwick::Bytes& buffer) {
  watched = buffer.data();
  watched_size = buffer.size();
  watched_was_freed = watched_was_cleansed = false;
}

}  // namespace

// Replaced so that the deletes below pair with malloc. A zero-sized request asks for one byte,
// because malloc(0) may return null, which would be read as out of memory.
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  note_release(p);
  std::free(p);
}
// The sized form must note releases too, since a compiler may call it instead of the unsized one.
void operator delete(void* p, std::size_t) noexcept {
  note_release(p);
  std::free(p);
}

namespace tarnwick {
namespace {

// The key is moved into the manager, so the same heap block must outlive set_key and be zeroed
// when the second key replaces it.
TEST(CryptoManagerMemory, AReplacedOrDroppedKeyIsCleansedBeforeItIsFreed) {
  CryptoManager manager;
  Bytes first = from_hex("a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebfc0");
  watch(first);
  manager.set_key(std::move(first));
  EXPECT_FALSE(watched_was_freed);  // the manager took over the very buffer

  Bytes second = from_hex("c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdddedfe0");
  manager.set_key(std::move(second));
  EXPECT_TRUE(watched_was_freed);
  EXPECT_TRUE(watched_was_cleansed);
}

TEST(CryptoManagerMemory, LockCleansesTheKey) {
  CryptoManager manager;
  Bytes key = from_hex("d1d2d3d4d5d6d7d8d9dadbdcdddedfe0e1e2e3e4e5e6e7e8e9eaebecedeeeff0");
  watch(key);
  manager.set_key(std::move(key));
  manager.lock();
  EXPECT_TRUE(watched_was_freed);
  EXPECT_TRUE(watched_was_cleansed);
}

TEST(BytesMemory, AGrowingBufferCleansesTheOneItLeaves) {
  Bytes secret = from_hex("0102030405060708");
  // Asks for a capacity of exactly 8 bytes, so that growing to 4096 needs a new block and releases
  // the watched one.
  secret.shrink_to_fit();
  watch(secret);
  secret.resize(4096);
  EXPECT_TRUE(watched_was_freed);
  EXPECT_TRUE(watched_was_cleansed);
}

}  // namespace
}  // namespace tarnwick
