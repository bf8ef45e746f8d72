#pragma once

#include "base/result.hpp"
#include "shell/shell.hpp"

namespace tarnwick {

// The setup hook: builds the application state and registers it, behind the
// application-state lock, as the one managed state. A failure of the start-up itself
// stops the program; the hook always answers success.
Status setup_app(App& app);

}  // namespace tarnwick
