/*
 * Supplies random bytes from getrandom through a replaceable global source. ScopedRandomSource
 * swaps it and restores the previous one when destroyed, so nested replacements must end in
 * reverse order.
 */
#include "crypto/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <string>

#include "base/os_error.hpp"
#include "base/stop.hpp"
#include "crypto/constants.hpp"

namespace tarnwick {
namespace {

class SystemRandomSource final : public RandomSource {
 public:
  Status fill(std::span<std::uint8_t> out) override {
    // getrandom may hand out fewer bytes than asked for, or be interrupted by a signal.
    while (!out.empty()) {
      ssize_t got = getrandom(out.data(), out.size(), 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        return fail(last_os_error_text());
      }
      // Moves past the bytes received, so a short result asks again only for the rest.
      out = out.subspan(static_cast<std::size_t>(got));
    }
    return {};
  }
};

SystemRandomSource system_source;
RandomSource* current = &system_source;

}  // namespace

ScopedRandomSource::ScopedRandomSource(RandomSource& replacement) : previous_(current) {
  current = &replacement;
}

ScopedRandomSource::~ScopedRandomSource() { current = previous_; }

Bytes random_bytes(std::size_t count) {
  Bytes out(count);
  auto filled = current->fill(out);
  // Partial bytes are never returned: a failed fill ends the program.
  if (!filled) stop_program("随机数生成失败: " + filled.error());
  return out;
}

Bytes generate_salt() { return random_bytes(SALT_LEN); }

}  // namespace tarnwick
