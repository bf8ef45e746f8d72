#pragma once

#include "app/app_state.hpp"

namespace tarnwick {

// Finds and creates the data directory and opens the database: in memory before the
// first password set-up, else the encrypted file with the stored database key.
// Returns locked state; every failure stops the program with its message.
AppState init_app_state();

}  // namespace tarnwick
