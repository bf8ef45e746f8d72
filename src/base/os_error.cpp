#include "base/os_error.hpp"

#include <cerrno>

namespace tarnwick {

std::string os_error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

std::string last_os_error_text() { return os_error_text(std::error_code(errno, std::system_category())); }

}  // namespace tarnwick
