#pragma once

#include <string_view>

#include "commands/command_call.hpp"

namespace tarnwick {

// The receiver of every command call. For a name of the command table it sends exactly
// one response before it returns true; for any other name it sends nothing and returns
// false, and the caller answers "Command {} not found". Nothing escapes it.
bool handle_invoke(CommandCall& call) noexcept;

// Whether the name is one of the command table's, for a caller that answers an unknown
// name before it looks at the arguments.
bool is_command(std::string_view name) noexcept;

// The same for a caller that gives the call up.
bool call_invoke_handler(CommandCall call) noexcept;

}  // namespace tarnwick
