#pragma once

// The program's window over books that tarnwick-serve set up beforehand, for the tests
// that drive it as a user would and judge it from its pixels.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program_run.hpp"
#include "support/child_process.hpp"
#include "window_pixels.hpp"

// ---- The page ------------------------------------------------------------------

struct Theme {
  const char* id;
  Rgb accent;  // also the colour of the theme button's dot
  Rgb background;
  Rgb input;
};

inline const Theme THEMES[] = {
    {"midnight-indigo", {0x63, 0x66, 0xf1}, {0x0f, 0x17, 0x2a}, {0x1a, 0x23, 0x32}},
    {"onyx-gold", {0xf5, 0x9e, 0x0b}, {0x0a, 0x0a, 0x0a}, {0x16, 0x16, 0x16}},
    {"royal-amethyst", {0xa8, 0x55, 0xf7}, {0x1a, 0x0a, 0x2e}, {0x24, 0x0e, 0x3b}},
    {"deep-ocean", {0x38, 0xbd, 0xf8}, {0x0c, 0x19, 0x29}, {0x10, 0x22, 0x35}},
    {"emerald-dark", {0x22, 0xc5, 0x5e}, {0x0a, 0x1a, 0x10}, {0x0e, 0x23, 0x16}},
};
inline const Theme& DEFAULT_THEME = THEMES[0];
inline const Rgb SIDEBAR_ACTIVE = {0x1e, 0x3a, 0x6d};  // in the default theme
inline const Rgb NEGATIVE = {0xef, 0x44, 0x44};        // the danger buttons and the error lines

inline constexpr int SIDEBAR_WIDTH = 240;
// The navigation items' middles, from the top, as the style sheet places them.
inline constexpr int ITEM_X = 120;
inline constexpr int ITEM_Y[] = {105, 147, 189, 231, 273};
inline constexpr int DASHBOARD = 0, TRANSACTIONS = 2, REPORTS = 3, SETTINGS = 4;

inline bool item_active(const Image& frame, int item) {
  return near(frame.at(ITEM_X, ITEM_Y[item]), SIDEBAR_ACTIVE, 4);
}

// The fields drawn with the theme's input colour, at least this size.
inline std::vector<Box> fields(const Image& image, const Theme& theme, int min_width,
                               int min_height) {
  std::vector<Box> boxes;
  for (const Box& box : regions(
           image, [&](const Rgb& p) { return near(p, theme.input, 2); }, SIDEBAR_WIDTH)) {
    if (box.w >= min_width && box.h >= min_height) boxes.push_back(box);
  }
  return boxes;
}

// The date and the memo span the new-transaction form; the posting lines follow below
// them.
inline std::vector<Box> wide_fields(const Image& frame, const Theme& theme) {
  return fields(frame, theme, 600, 30);
}

inline bool new_transaction_form(const Image& frame, const Theme& theme) {
  return wide_fields(frame, theme).size() == 2;
}

inline std::vector<Box> void_buttons(const Image& frame) {
  std::vector<Box> buttons;
  for (const Box& box : regions(
           frame, [](const Rgb& p) { return near(p, NEGATIVE, 2); }, SIDEBAR_WIDTH))
    if (box.w >= 30 && box.h >= 20) buttons.push_back(box);
  return buttons;
}

// ---- The books -----------------------------------------------------------------

// The password the books are set up with.
inline const std::string PASSWORD = "20000101";

// Today's local date, or the one `days` before it.
inline std::string today(int days = 0) {
  const std::time_t when = std::time(nullptr) - std::time_t(days) * 24 * 60 * 60;
  char text[11];
  std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&when));
  return text;
}

// A command call over tarnwick-serve: the name and the arguments as JSON.
using Invoke = std::function<httplib::Result(const std::string&, const std::string&)>;

// Starts tarnwick-serve over the test's home for the length of `body`.
inline void with_serve(const TempDir& home, const std::function<void(const Invoke&)>& body) {
  ChildProcess serve({TARNWICK_SERVE_PATH, "--port", "0"}, program_environment(home, true),
                     PIPE_STDOUT);
  const std::string line = serve.first_line();
  const std::string prefix = "listening on http://127.0.0.1:";
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  httplib::Client client("127.0.0.1", std::stoi(line.substr(prefix.size())));
  client.set_read_timeout(HANG_GUARD);
  body([&](const std::string& cmd, const std::string& args) {
    return client.Post("/invoke/" + cmd, args, "application/json");
  });
  serve.stop();
}

// A call the books must take.
inline void call_ok(const Invoke& invoke, const std::string& cmd, const std::string& args) {
  const auto answer = invoke(cmd, args);
  ASSERT_TRUE(answer) << cmd;
  ASSERT_EQ(answer->status, 200) << cmd << ": " << answer->body;
}

inline void set_password(const Invoke& invoke) {
  call_ok(invoke, "cmd_set_password",
          R"({"password":")" + PASSWORD +
              R"(","securityQuestion":"您母亲的名字是？","securityAnswer":"Alice"})");
}

// On the date, today unless given, the amount from the credited account to the debited one.
inline void post_transaction(const Invoke& invoke, const std::string& memo, int debit, int credit,
                             const std::string& amount, const std::string& date = today()) {
  call_ok(invoke, "cmd_post_transaction",
          R"({"date":")" + date + R"(","memo":")" + memo + R"(","entries":[{"account_id":)" +
              std::to_string(debit) + R"(,"debit_amount":)" + amount +
              R"(,"credit_amount":0,"memo":null},{"account_id":)" + std::to_string(credit) +
              R"(,"debit_amount":0,"credit_amount":)" + amount + R"(,"memo":null}]})");
}

// ---- The window ----------------------------------------------------------------

// Polls `grab` (the window of an outside process) until it shows what `ready` looks for,
// then until two frames in a row agree, so that no transition or smooth scroll is
// half-way. A frame that settles where `ready` no longer holds was only passing through,
// and the wait goes on. The last frame of a wait that runs out is kept as `timed_out`.
inline std::optional<Image> settled_frame(const std::function<Image()>& grab,
                                          const std::function<bool(const Image&)>& ready,
                                          std::chrono::milliseconds limit,
                                          const std::string& timed_out) {
  using namespace std::chrono_literals;
  const auto shows = [&](const Image& frame) {
    return frame.pixels.size() == size_t(WIDTH * HEIGHT) && ready(frame);
  };
  const auto deadline = std::chrono::steady_clock::now() + limit;
  Image frame;
  while (std::chrono::steady_clock::now() < deadline) {
    frame = grab();
    if (!shows(frame)) {
      std::this_thread::sleep_for(100ms);
      continue;
    }
    for (auto waited = 0ms; waited < 10s; waited += 150ms) {
      std::this_thread::sleep_for(150ms);
      Image next = grab();
      if (next == frame) break;
      frame = std::move(next);
    }
    if (shows(frame)) return frame;
  }
  save_png(frame, timed_out);
  return std::nullopt;
}

// Each case sets its books up, then opens the window over them; the window is closed as
// the user would close it.
class ProgramWindow : public ::testing::Test {
 protected:
  void TearDown() override { close_window(); }

  void open_window() {
    using namespace std::chrono_literals;
    ASSERT_TRUE(x_.connected());
    program_.emplace(std::vector<std::string>{TARNWICK_PROGRAM}, program_environment(home_, true));
    for (auto waited = 0ms; !window_ && waited < HANG_GUARD && program_->running();
         waited += 100ms) {
      std::this_thread::sleep_for(100ms);
      window_ = x_.find_window("Tarnwick");
    }
    ASSERT_TRUE(window_.has_value()) << "the program's window did not open";
  }

  void close_window() {
    if (!window_) return;
    x_.request_close(*window_);
    EXPECT_EQ(program_->exit_status(HANG_GUARD), 0);
    window_.reset();
  }

  Image capture() { return {WIDTH, HEIGHT, x_.capture(*window_, WIDTH, HEIGHT)}; }

  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ChildProcess tool(args, program_environment(home_, true));
    EXPECT_EQ(tool.wait(), 0);
  }

  TempDir home_;
  X11Connection x_{virtual_display().name()};
  std::optional<ChildProcess> program_;
  std::optional<Window> window_;
};
