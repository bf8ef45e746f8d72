#include "base/stop.hpp"

#include <cstdio>
#include <cstdlib>

namespace tarnwick {

void stop_program(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace tarnwick
