// A loopback HTTP bridge to the command layer for black-box and browser tests:
// POST /invoke/<command> with the arguments as the body. Not part of the product.
#include <httplib.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <string_view>

#include "app/init_app_state.hpp"
#include "http_bridge.hpp"

namespace {

constexpr const char* HOST = "127.0.0.1";

// The value of --port, 0 (any free port) when absent; -1 when the arguments are wrong.
int port_argument(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg != "--port" || i + 1 == argc) return -1;
    std::string_view value = argv[++i];
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) {
      return -1;
    }
  }
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  int port = port_argument(argc, argv);
  if (port < 0) {
    std::fprintf(stderr, "usage: tarnwick-serve [--port N]\n");
    return 2;
  }

  // The window's start (GTK) takes the locale from the environment; so does the bridge.
  std::setlocale(LC_ALL, "");
  tarnwick::AppStateLock state(tarnwick::init_app_state());
  httplib::Server server;
  // Answers go out at once instead of waiting on the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  tarnwick::install_routes(server, state);

  if (port == 0) {
    port = server.bind_to_any_port(HOST);
  } else if (!server.bind_to_port(HOST, port)) {
    port = -1;
  }
  if (port < 0) {
    std::fprintf(stderr, "tarnwick-serve: cannot listen on %s\n", HOST);
    return 1;
  }
  std::printf("listening on http://%s:%d/\n", HOST, port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
