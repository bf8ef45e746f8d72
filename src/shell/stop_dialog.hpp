#pragma once

#include <string_view>

namespace tarnwick {

// Shows a stop message in a dialog bearing the program's name and returns once it is
// closed; without a display it returns at once. Only for the main thread.
void show_stop_dialog(std::string_view message);

}  // namespace tarnwick
