#pragma once

#include <string_view>

namespace tarnwick {

// Writes the message to standard error and ends the process with a failure status.
// For faults the program cannot answer as an error (start-up, a broken internal lock).
[[noreturn]] void stop_program(std::string_view message);

}  // namespace tarnwick
