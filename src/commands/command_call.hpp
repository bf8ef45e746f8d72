#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "base/guarded.hpp"

namespace tarnwick {

struct AppState;
using AppStateLock = Guarded<AppState>;

// A call that carried a raw byte body instead of a JSON value.
struct RawBody {
  std::string bytes;
};

// The arguments of one call: one JSON value (normally an object), or a raw byte body.
using CommandArgs = std::variant<nlohmann::json, RawBody>;

// What a handled call answers: on success the JSON text of the value; on failure a
// JSON value, normally a JSON string holding the error text.
struct CommandResponse {
  bool ok = false;
  std::string json;
};

// One command call as the shell delivers it.
struct CommandCall {
  std::string name;
  CommandArgs args;
  // The state lookup: the registered application-state lock, or nullptr before any is.
  std::function<AppStateLock*()> state;
  // The one-shot responder bound to the page's pending call.
  std::function<void(CommandResponse)> respond;
};

}  // namespace tarnwick
