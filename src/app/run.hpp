#pragma once

namespace tarnwick {

// Configures the desktop shell, has the application context built on a thread of its
// own, then builds and runs the application. Ends the process when the window closes.
[[noreturn]] void run();

}  // namespace tarnwick
