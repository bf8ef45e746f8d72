#include "base/os_error.hpp"

#include <locale.h>
#include <string.h>

#include <cerrno>

namespace tarnwick {
namespace {

// The "C" locale's message: the window runs under the user's locale, which would
// translate it. glibc answers its built-in C locale here, without allocating.
std::string system_message(int number) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strerror_l(number, c_locale);
}

}  // namespace

std::string os_error_text(const std::error_code& error) {
  return system_message(error.value()) + " (os error " + std::to_string(error.value()) + ")";
}

std::string last_os_error_text() { return os_error_text(std::error_code(errno, std::system_category())); }

}  // namespace tarnwick
