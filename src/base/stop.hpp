#pragma once

#include <string_view>

namespace tarnwick {

// What the program shows of a stop besides the line on standard error (a dialog on the
// desktop, say); it returns once the user has seen it.
using StopNotice = void (*)(std::string_view message);

// Sets the notice for the stops from now on; nullptr for none, as at the program's start.
void set_stop_notice(StopNotice notice);

// Writes the message to standard error, shows the notice if one is set, and ends the
// process with a failure status. For faults the program cannot answer as an error
// (start-up, a broken internal lock).
[[noreturn]] void stop_program(std::string_view message);

}  // namespace tarnwick
