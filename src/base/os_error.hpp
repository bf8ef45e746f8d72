#pragma once

#include <string>
#include <system_error>

namespace tarnwick {

// The operating system's message for an error followed by its number, as the
// program's error texts carry it: "No such file or directory (os error 2)".
std::string os_error_text(const std::error_code& error);

// The same for the calling thread's errno.
std::string last_os_error_text();

}  // namespace tarnwick
