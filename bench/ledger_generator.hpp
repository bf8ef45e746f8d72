#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "db/database.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick::bench {

// An encrypted ledger file in its own temporary folder, held locked as a command holds it.
class Ledger {
 public:
  // The default chart grown to 60 accounts three levels deep, and `transaction_count`
  // balanced transactions of 2 to 4 lines over the five years up to today; the same
  // data on every run.
  static std::unique_ptr<Ledger> generate(int transaction_count);
  // The default chart with a chain of `depth` accounts below 1100, each the child of the
  // one before, and one posting on the deepest; top_asset_id() is then 1100's id.
  static std::unique_ptr<Ledger> chain(int depth);

  Connection& conn() { return **guard_; }
  std::int64_t top_asset_id() const { return top_asset_id_; }

 private:
  Ledger() = default;
  static std::unique_ptr<Ledger> open();

  TempDir dir_;
  std::optional<Database> db_;
  std::optional<Guarded<Connection>::Guard> guard_;
  std::int64_t top_asset_id_ = 0;
};

}  // namespace tarnwick::bench
