#pragma once

#include <memory>

#include "invoke.hpp"
#include "support/data_dir.hpp"
#include "support/fake_clock.hpp"

namespace tarnwick {

// The encrypted books of a set-up data directory after a start, unlocked: the lock
// state only asks whether a key is held, so the key is put there without a derivation.
class UnlockedBooks : public DataDirTest {
 protected:
  void SetUp() override {
    prepare_set_up(false);
    state_ = start();
    (*state_->lock())->crypto.set_key(KNOWN_MASTER_KEY);
  }

  AppStateLock& state() { return *state_; }
  Answer call(const std::string& name, const std::string& args = "{}") {
    return invoke(state(), name, args);
  }
  nlohmann::json value(const std::string& name, const std::string& args = "{}") {
    Answer answer = call(name, args);
    EXPECT_TRUE(answer.ok) << name << ": " << answer.json;
    return nlohmann::json::parse(answer.json);
  }

  FakeClock clock_{LocalDate{2024, 6, 15}};
  ScopedClock scoped_clock_{clock_};
  std::unique_ptr<AppStateLock> state_;
};

}  // namespace tarnwick
