#pragma once

#include <optional>
#include <string>

#include "base/bytes.hpp"
#include "base/result.hpp"
#include "commands/key_file_paths.hpp"

namespace tarnwick {

// Every way of trying a password follows the failed-unlock rule, counted in .tnk_attempts:
// before the attempt, a wait by the recorded count, or the refusal at five or more.
Status wait_for_password_turn(const KeyFilePaths& files);

// The master key that the password opens from the password pair, or nothing when it is
// the wrong one. The attempt is recorded first, so a failure to record it is the answer.
Result<std::optional<Bytes>> try_password(const KeyFilePaths& files, const std::string& password);

}  // namespace tarnwick
