#include "http_bridge.hpp"

#include <httplib.h>

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/app_state.hpp"
#include "base/json_out.hpp"
#include "base/text.hpp"
#include "commands/dispatch.hpp"
#include "shell/asset_lookup.hpp"
#include "shell/embedded.hpp"

namespace tarnwick {
namespace {

constexpr const char* JSON_TYPE = "application/json";

// The type's name is ASCII and compared as such: <cctype> follows the process locale,
// and Turkish lowers "I" to a dotless i.
bool is_json_body(const httplib::Request& request) {
  std::string type = request.get_header_value("Content-Type");
  type = type.substr(0, type.find(';'));
  std::erase_if(type, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  std::transform(type.begin(), type.end(), type.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return type == JSON_TYPE;
}

// The arguments as the window would hand them over, or the parse failure's text. A
// number beyond a double fails too; the parser's text may quote bytes that are no UTF-8.
Result<CommandArgs> read_arguments(const httplib::Request& request) {
  if (!is_json_body(request)) return CommandArgs(RawBody{request.body});
  try {
    return CommandArgs(nlohmann::json::parse(request.body));
  } catch (const nlohmann::json::exception& error) {
    return fail("invalid JSON body: " + decode_utf8_lossy(error.what()));
  }
}

void answer(httplib::Response& response, int status, std::string json) {
  response.status = status;
  response.set_content(std::move(json), JSON_TYPE);
}

// One command call, delivered as the window delivers it: one at a time.
void invoke(AppStateLock& state, const httplib::Request& request, httplib::Response& response) {
  static std::mutex one_call_at_a_time;

  std::string name = request.matches[1];
  // An unknown name is answered as such whatever its body holds.
  if (!is_command(name)) {
    return answer(response, 404, json_string("Command " + decode_utf8_lossy(name) + " not found"));
  }
  auto args = read_arguments(request);
  if (!args) return answer(response, 400, json_string(args.error()));

  std::optional<CommandResponse> delivered;
  CommandCall call{name, std::move(*args), [&state] { return &state; },
                   [&delivered](CommandResponse r) { delivered = std::move(r); }};
  {
    std::lock_guard<std::mutex> held(one_call_at_a_time);
    handle_invoke(call);
  }
  answer(response, delivered->ok ? 200 : 400, std::move(delivered->json));
}

}  // namespace

void install_routes(httplib::Server& server, AppStateLock& state) {
  server.Post(R"(/invoke/(.+))",
              [&state](const httplib::Request& request, httplib::Response& response) {
                invoke(state, request, response);
              });
  // The page's files, from the embedded table by the window's own lookup rules.
  server.Get(R"(/(.*))", [](const httplib::Request& request, httplib::Response& response) {
    auto file = serve_asset(embedded_asset_table(), request.matches[1].str());
    if (!file) {
      response.status = 404;
      return;
    }
    response.set_content(std::move(file->bytes), std::string(file->content_type));
  });
}

}  // namespace tarnwick
