#pragma once

#include <string>

#include "crypto/random.hpp"

namespace tarnwick {

// Hands out the same bytes every time, so a test knows the nonce a wrap will use.
class FixedRandomSource final : public RandomSource {
 public:
  explicit FixedRandomSource(Bytes bytes) : bytes_(std::move(bytes)) {}
  Status fill(std::span<std::uint8_t> out) override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = bytes_[i % bytes_.size()];
    return {};
  }

 private:
  Bytes bytes_;
};

class FailingRandomSource final : public RandomSource {
 public:
  explicit FailingRandomSource(std::string cause) : cause_(std::move(cause)) {}
  Status fill(std::span<std::uint8_t>) override { return fail(cause_); }

 private:
  std::string cause_;
};

}  // namespace tarnwick
