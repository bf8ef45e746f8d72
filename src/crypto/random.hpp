#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/bytes.hpp"
#include "base/result.hpp"

namespace tarnwick {

// Where random bytes come from: the operating system's generator, unless a test has
// put another in place. An error is the cause text.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual Status fill(std::span<std::uint8_t> out) = 0;
};

// Puts a random source in place of the program's for the lifetime of this object.
class ScopedRandomSource {
 public:
  explicit ScopedRandomSource(RandomSource& replacement);
  ~ScopedRandomSource();
  ScopedRandomSource(const ScopedRandomSource&) = delete;
  ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

 private:
  RandomSource* previous_;
};

// That many bytes from the random source. A failing generator stops the program:
// no key, salt or nonce may ever be made from anything less.
Bytes random_bytes(std::size_t count);

// The salt of a new password key.
Bytes generate_salt();

}  // namespace tarnwick
