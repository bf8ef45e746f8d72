#pragma once

#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "base/stop.hpp"

namespace tarnwick {

// The failure description of a lock that a failing holder left broken.
inline constexpr std::string_view BROKEN_LOCK_DESCRIPTION =
    "the lock was left broken by another holder that failed while holding it";

// A value behind a mutex. A guard released while an exception unwinds marks the
// lock broken for good, so later holders learn that the value may be half-changed.
template <class T>
class Guarded {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_at_entry_(other.exceptions_at_entry_) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (owner_ != nullptr && std::uncaught_exceptions() > exceptions_at_entry_) {
        owner_->broken_ = true;
      }
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class Guarded;
    Guard(Guarded* owner, std::unique_lock<std::mutex> lock)
        : owner_(owner), lock_(std::move(lock)), exceptions_at_entry_(std::uncaught_exceptions()) {}

    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  template <class... Args>
  explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}

  // Moving takes the value and its broken mark into a fresh mutex; nobody may hold the source.
  Guarded(Guarded&& other) noexcept : value_(std::move(other.value_)), broken_(other.broken_) {}
  Guarded& operator=(Guarded&&) = delete;

  // Waits for the lock. A broken lock is released again and answers its description.
  Result<Guard> lock() {
    std::unique_lock<std::mutex> held(mutex_);
    if (broken_) return fail(std::string(BROKEN_LOCK_DESCRIPTION));
    return Guard(this, std::move(held));
  }

  // For locks whose breaking the program cannot answer: stops with the message.
  Guard lock_or_stop(std::string_view message) {
    auto guard = lock();
    if (!guard) stop_program(message);
    return std::move(*guard);
  }

 private:
  std::mutex mutex_;
  T value_;
  bool broken_ = false;
};

}  // namespace tarnwick
