#pragma once

#include <optional>

#include "base/bytes.hpp"
#include "base/guarded.hpp"

namespace tarnwick {

// The lock state of the running program: unlocked exactly while a master key is held.
// It gates the data commands; only a set-up over an existing password reads the key
// back. A dropped key's memory is cleansed before it is freed (Bytes does that).
class CryptoManager {
 public:
  bool is_unlocked() const;
  // Takes over the key, dropping any earlier one.
  void set_key(Bytes key);
  void lock();
  // A copy of the held key, nothing while locked. Only for setting a password up again
  // over an existing one, which must wrap the same master key so the books stay readable.
  std::optional<Bytes> held_key_for_set_up() const;

 private:
  // Each operation holds the lock only for its one step; a broken lock stops the program.
  auto hold() const { return master_key_.lock_or_stop("CryptoManager Mutex poisoned"); }

  mutable Guarded<std::optional<Bytes>> master_key_;
};

}  // namespace tarnwick
