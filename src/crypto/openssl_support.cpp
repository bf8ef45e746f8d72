/*
 * Turns OpenSSL's error queue into text, and stops the program when a call that is expected to
 * succeed returns anything but 1.
 */
#include "crypto/openssl_support.hpp"

#include <openssl/err.h>

#include "base/stop.hpp"

namespace tarnwick {

std::string take_openssl_error() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  char text[256];
  // ERR_error_string_n cuts long text to fit the buffer and always ends it with a null byte.
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

void require_openssl(int ok, std::string_view step) {
  if (ok == 1) return;
  stop_program(std::string(step) + " 失败: " + take_openssl_error());
}

}  // namespace tarnwick
