#pragma once

#include <filesystem>

#include "base/guarded.hpp"
#include "crypto/crypto_manager.hpp"
#include "db/database.hpp"

namespace tarnwick {

// The one record every stateful command works on; built at start, never rebuilt.
struct AppState {
  std::filesystem::path data_dir;
  Database db;
  CryptoManager crypto;
};

// The application-state lock: taken first by every stateful command, held to its end.
using AppStateLock = Guarded<AppState>;

}  // namespace tarnwick
