#include "http_bridge.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "base/json_out.hpp"
#include "commands/dispatch.hpp"

namespace tarnwick {
namespace {

constexpr const char* JSON_TYPE = "application/json";

bool is_json_body(const httplib::Request& request) {
  std::string type = request.get_header_value("Content-Type");
  type = type.substr(0, type.find(';'));
  std::erase_if(type, [](unsigned char c) { return std::isspace(c); });
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return type == JSON_TYPE;
}

// The arguments as the window would hand them over, or the parse failure's text.
Result<CommandArgs> read_arguments(const httplib::Request& request) {
  if (!is_json_body(request)) return CommandArgs(RawBody{request.body});
  try {
    return CommandArgs(nlohmann::json::parse(request.body));
  } catch (const nlohmann::json::parse_error& error) {
    return fail(std::string("invalid JSON body: ") + error.what());
  }
}

void answer(httplib::Response& response, int status, std::string json) {
  response.status = status;
  response.set_content(std::move(json), JSON_TYPE);
}

// The embedded page files are not part of the program yet: every path is missing.
std::optional<std::string> find_asset(std::string_view /*path*/) { return std::nullopt; }

}  // namespace

void install_routes(httplib::Server& server, AppStateLock& state) {
  // The window delivers one call at a time; so does this bridge.
  static std::mutex dispatch_mutex;

  server.Post(R"(/invoke/(.+))",
              [&state](const httplib::Request& request, httplib::Response& response) {
                std::string name = request.matches[1];
                auto args = read_arguments(request);
                if (!args) return answer(response, 400, json_string(args.error()));

                std::optional<CommandResponse> delivered;
                CommandCall call{name, std::move(*args), [&state] { return &state; },
                                 [&delivered](CommandResponse r) { delivered = std::move(r); }};
                bool handled;
                {
                  std::lock_guard<std::mutex> one_at_a_time(dispatch_mutex);
                  handled = handle_invoke(call);
                }
                if (!handled)
                  return answer(response, 404, json_string("Command " + name + " not found"));
                answer(response, delivered->ok ? 200 : 400, std::move(delivered->json));
              });

  server.Get(R"(/(.*))", [](const httplib::Request& request, httplib::Response& response) {
    auto asset = find_asset(request.matches[1].str());
    if (!asset) {
      response.status = 404;
      return;
    }
    response.set_content(std::move(*asset), "application/octet-stream");
  });
}

}  // namespace tarnwick
