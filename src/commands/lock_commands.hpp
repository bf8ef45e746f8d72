#pragma once

#include <string>

#include "app/app_state.hpp"
#include "base/result.hpp"

namespace tarnwick {

// Commands around the lock state; none of them needs the program unlocked.
Result<bool> cmd_unlock(AppStateLock& state, const std::string& password);
Result<bool> cmd_lock(AppStateLock& state);
Result<bool> cmd_is_unlocked(AppStateLock& state);
Result<bool> cmd_has_setup(AppStateLock& state);

}  // namespace tarnwick
