#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/app_state.hpp"
#include "commands/dispatch.hpp"

// What one handled call answered.
struct Answer {
  bool ok = false;
  std::string json;
};

inline bool operator==(const Answer& a, const Answer& b) {
  return a.ok == b.ok && a.json == b.json;
}

inline std::ostream& operator<<(std::ostream& out, const Answer& answer) {
  return out << (answer.ok ? "ok " : "failed ") << answer.json;
}

inline Answer success(std::string json) { return {true, std::move(json)}; }
// A failure carries the error text as a JSON string.
inline Answer failure(const std::string& text) { return {false, nlohmann::json(text).dump()}; }

// Calls the dispatcher as the shell does and insists on exactly one response.
inline Answer invoke_args(tarnwick::AppStateLock* state, const std::string& name,
                          tarnwick::CommandArgs args) {
  int responses = 0;
  Answer answer;
  tarnwick::CommandCall call{name, std::move(args), [state] { return state; },
                             [&](tarnwick::CommandResponse r) {
                               ++responses;
                               answer = {r.ok, std::move(r.json)};
                             }};
  bool handled = tarnwick::handle_invoke(call);
  EXPECT_TRUE(handled) << name;
  EXPECT_EQ(responses, 1) << name;
  return answer;
}

// The arguments as JSON text.
inline Answer invoke(tarnwick::AppStateLock& state, const std::string& name,
                     const std::string& args = "{}") {
  return invoke_args(&state, name, nlohmann::json::parse(args));
}
