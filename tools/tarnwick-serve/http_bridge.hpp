#pragma once

#include "commands/command_call.hpp"

namespace httplib {
class Server;
}

namespace tarnwick {

// Routes POST /invoke/<command> to the command dispatcher, one call at a time, and
// answers GET requests for the page's files.
void install_routes(httplib::Server& server, AppStateLock& state);

}  // namespace tarnwick
