// The real program's window driven from the keyboard, judged from its own pixels: the
// navigation items open their views with Return and Space, the reports view scrolls by
// keys, Return sets the password and posts a transaction, and the focus ring shows in
// every theme. WebKitGTK, unlike Chromium, lets a scroll area take the focus only when
// it has a tabindex, so only the window can tell.

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "program_run.hpp"
#include "support/child_process.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path ARTIFACTS = TEST_ARTIFACT_DIR;
constexpr int WIDTH = 1200;
constexpr int HEIGHT = 800;
const std::string PASSWORD = "20000101";
const std::string NEW_PASSWORD = "19991231";

constexpr int SIDEBAR_WIDTH = 240;
// The navigation items' middles, from the top, as the style sheet places them.
constexpr int ITEM_X = 120;
constexpr int ITEM_Y[] = {105, 147, 189, 231, 273};
constexpr int DASHBOARD = 0, TRANSACTIONS = 2, REPORTS = 3, SETTINGS = 4;
// The items start 12px in; the ring drawn round a focused one lies in the few pixels
// left of that.
constexpr int ITEM_LEFT = 12;
// The scroll area's ring lies just inside its left edge, where the view never draws.
constexpr int CONTENT_RING_X = SIDEBAR_WIDTH + 1;
// The logo's heading takes no focus: a click there starts the tab order from the top.
constexpr int LOGO_X = 100, LOGO_Y = 42;
// Off every control, so that nothing shows hovered.
constexpr int REST_X = 120, REST_Y = 770;

struct Theme {
  const char* id;
  Rgb accent;
  Rgb background;
};

const Theme THEMES[] = {
    {"midnight-indigo", {0x63, 0x66, 0xf1}, {0x0f, 0x17, 0x2a}},
    {"onyx-gold", {0xf5, 0x9e, 0x0b}, {0x0a, 0x0a, 0x0a}},
    {"royal-amethyst", {0xa8, 0x55, 0xf7}, {0x1a, 0x0a, 0x2e}},
    {"deep-ocean", {0x38, 0xbd, 0xf8}, {0x0c, 0x19, 0x29}},
    {"emerald-dark", {0x22, 0xc5, 0x5e}, {0x0a, 0x1a, 0x10}},
};
const Theme& DEFAULT_THEME = THEMES[0];
const Rgb SIDEBAR_ACTIVE = {0x1e, 0x3a, 0x6d};
const Rgb INPUT = {0x1a, 0x23, 0x32};
const Rgb NEGATIVE = {0xef, 0x44, 0x44};  // the void buttons
const Rgb POSITIVE = {0x86, 0xef, 0xac};  // the success line and toast

// ---- Pixels --------------------------------------------------------------------

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  const Rgb& at(int x, int y) const { return pixels[y * width + x]; }
};

struct Box {
  int x, y, w, h;
  int centre_x() const { return x + w / 2; }
  int centre_y() const { return y + h / 2; }
};

bool near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// The views' own part of a frame: right of the scroll area's ring, left of its scroll bar.
// A view drawn again after a scroll may differ by a unit in a few antialiased pixels.
bool same_view(const Image& a, const Image& b) {
  for (int y = 4; y < HEIGHT - 4; ++y)
    for (int x = CONTENT_RING_X + 3; x < WIDTH - 16; ++x)
      if (!near(a.at(x, y), b.at(x, y), 4)) return false;
  return true;
}

long pixels_near(const Image& image, const Box& box, const Rgb& colour, int tolerance) {
  long count = 0;
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) count += near(image.at(x, y), colour, tolerance);
  return count;
}

// Connected regions (4-neighbours) of the view's pixels that match, from the top.
std::vector<Box> regions(const Image& image, const std::function<bool(const Rgb&)>& match) {
  std::vector<char> seen(image.pixels.size(), 0);
  std::vector<Box> found;
  std::vector<int> stack;
  for (int start = 0; start < int(image.pixels.size()); ++start) {
    if (seen[start] || start % image.width < SIDEBAR_WIDTH || !match(image.pixels[start])) continue;
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    seen[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const int x = i % image.width, y = i / image.width;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& [nx, ny] : next) {
        if (nx < SIDEBAR_WIDTH || ny < 0 || nx >= image.width || ny >= image.height) continue;
        const int j = ny * image.width + nx;
        if (!seen[j] && match(image.pixels[j])) {
          seen[j] = 1;
          stack.push_back(j);
        }
      }
    }
    found.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
  }
  std::sort(found.begin(), found.end(),
            [](const Box& a, const Box& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return found;
}

size_t void_buttons(const Image& frame) {
  const auto red = regions(frame, [](const Rgb& p) { return near(p, NEGATIVE, 2); });
  return std::count_if(red.begin(), red.end(),
                       [](const Box& box) { return box.w >= 30 && box.h >= 20; });
}

// The date and the memo span the new-transaction form.
std::vector<Box> wide_fields(const Image& frame) {
  std::vector<Box> fields;
  for (const Box& box : regions(frame, [](const Rgb& p) { return near(p, INPUT, 2); }))
    if (box.w >= 600 && box.h >= 30) fields.push_back(box);
  return fields;
}

double luminance(const Rgb& p) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(p.r) + 0.7152 * channel(p.g) + 0.0722 * channel(p.b);
}

double contrast(const Rgb& a, const Rgb& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool item_active(const Image& frame, int item) {
  return near(frame.at(ITEM_X, ITEM_Y[item]), SIDEBAR_ACTIVE, 4);
}

// Where the ring crosses the item's middle row, if it does.
std::optional<int> item_ring_x(const Image& frame, int item, const Theme& theme) {
  for (int x = ITEM_LEFT - 1; x >= ITEM_LEFT - 6; --x)
    if (near(frame.at(x, ITEM_Y[item]), theme.accent, 12)) return x;
  return std::nullopt;
}

bool item_ringed(const Image& frame, int item, const Theme& theme = DEFAULT_THEME) {
  return item_ring_x(frame, item, theme).has_value();
}

bool content_ringed(const Image& frame, const Theme& theme = DEFAULT_THEME) {
  return near(frame.at(CONTENT_RING_X, HEIGHT / 2), theme.accent, 12);
}

void save_png(const Image& image, const std::string& name) {
  save_png(image.pixels, image.width, image.height, ARTIFACTS / (name + ".png"));
}

// ---- Processes -----------------------------------------------------------------

std::string today() {
  const std::time_t now = std::time(nullptr);
  char text[11];
  std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
  return text;
}

// A command call over tarnwick-serve: the name and the arguments as JSON.
using Invoke = std::function<httplib::Result(const std::string&, const std::string&)>;

// Starts tarnwick-serve over the test's home for the length of `body`.
void with_serve(const TempDir& home, const std::function<void(const Invoke&)>& body) {
  ChildProcess serve({TARNWICK_SERVE_PATH, "--port", "0"}, program_environment(home, true),
                     PIPE_STDOUT);
  const std::string line = serve.first_line();
  const std::string prefix = "listening on http://127.0.0.1:";
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  httplib::Client client("127.0.0.1", std::stoi(line.substr(prefix.size())));
  client.set_read_timeout(60s);
  body([&](const std::string& cmd, const std::string& args) {
    return client.Post("/invoke/" + cmd, args, "application/json");
  });
  serve.stop();
}

// A password and two transactions, as an earlier run would have left them.
void set_up_books(const TempDir& home) {
  with_serve(home, [](const auto& invoke) {
    const auto call = [&](const std::string& cmd, const std::string& args) {
      const auto answer = invoke(cmd, args);
      ASSERT_TRUE(answer) << cmd;
      ASSERT_EQ(answer->status, 200) << cmd << ": " << answer->body;
    };
    ASSERT_NO_FATAL_FAILURE(
        call("cmd_set_password",
             R"({"password":")" + PASSWORD +
                 R"(","securityQuestion":"您母亲的名字是？","securityAnswer":"Alice"})"));
    // Default chart: 2 银行存款, 5 信用卡, 8 工资收入, 10 餐饮支出.
    for (const auto& [memo, debit, credit] :
         {std::tuple{"工资", 2, 8}, std::tuple{"聚餐", 10, 5}}) {
      ASSERT_NO_FATAL_FAILURE(call("cmd_post_transaction",
                                   R"({"date":")" + today() + R"(","memo":")" + memo +
                                       R"(","entries":[{"account_id":)" + std::to_string(debit) +
                                       R"(,"debit_amount":120,"credit_amount":0,"memo":null},)" +
                                       R"({"account_id":)" + std::to_string(credit) +
                                       R"(,"debit_amount":0,"credit_amount":120,"memo":null}]})"));
    }
  });
}

// ---- The window ----------------------------------------------------------------

class KeyboardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(set_up_books(home_));
    ASSERT_TRUE(x_.connected());
    program_.emplace(std::vector<std::string>{TARNWICK_PROGRAM}, program_environment(home_, true));
    for (auto waited = 0ms; !window_ && waited < 30s && program_->running(); waited += 100ms) {
      std::this_thread::sleep_for(100ms);
      window_ = x_.find_window("Tarnwick");
    }
    ASSERT_TRUE(window_.has_value()) << "the program's window did not open";
    // Without a window manager the keys go to the window under the pointer.
    xdotool({"mousemove", std::to_string(REST_X), std::to_string(REST_Y)});
  }

  void TearDown() override { close_window(); }

  void close_window() {
    if (!window_) return;
    x_.request_close(*window_);
    EXPECT_EQ(program_->exit_status(15s), 0);
    window_.reset();
  }

  Image capture() { return {WIDTH, HEIGHT, x_.capture(*window_, WIDTH, HEIGHT)}; }

  // Polls the window until it shows what `ready` looks for, then until two frames in a
  // row agree, so that no transition or smooth scroll is half-way.
  std::optional<Image> wait_for(const std::function<bool(const Image&)>& ready,
                                const std::string& name) {
    Image frame;
    bool shown = false;
    for (auto waited = 0ms; !shown && waited < 30s; waited += 100ms) {
      frame = capture();
      shown = frame.pixels.size() == size_t(WIDTH * HEIGHT) && ready(frame);
      if (!shown) std::this_thread::sleep_for(100ms);
    }
    if (!shown) {
      save_png(frame, "keyboard-timed-out-" + name);
      return std::nullopt;
    }
    for (auto waited = 0ms; waited < 10s; waited += 150ms) {
      std::this_thread::sleep_for(150ms);
      Image next = capture();
      if (next.pixels.size() == frame.pixels.size() &&
          std::equal(next.pixels.begin(), next.pixels.end(), frame.pixels.begin(),
                     [](const Rgb& a, const Rgb& b) { return near(a, b, 0); }))
        break;
      frame = std::move(next);
    }
    return frame;
  }

  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ChildProcess tool(args, program_environment(home_, true));
    EXPECT_EQ(tool.wait(), 0);
  }

  void key(const std::string& name, int times = 1) {
    for (int i = 0; i < times; ++i) xdotool({"key", name});
  }

  void type(const std::string& text) { xdotool({"type", "--delay", "80", text}); }

  void click(int x, int y) {
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    xdotool({"mousemove", std::to_string(REST_X), std::to_string(REST_Y)});
  }

  // Every start is locked; the unlock screen's field has the focus, so the password is
  // typed straight in. A key lost on the way leaves a short password, which the page
  // refuses without a call; the field is then emptied and the password typed again.
  void unlock() {
    const auto unlock_screen = [](const Image& f) {
      return near(f.at(700, 133), DEFAULT_THEME.accent, 12);
    };
    ASSERT_TRUE(wait_for(unlock_screen, "unlock")) << "no unlock screen";
    std::optional<Image> unlocked;
    for (int attempt = 0; attempt < 3 && !unlocked; ++attempt) {
      key("ctrl+a");
      key("BackSpace");
      type(PASSWORD);
      key("Return");
      unlocked = wait_for([](const Image& f) { return item_active(f, DASHBOARD); }, "dashboard");
    }
    ASSERT_TRUE(unlocked) << "the books did not unlock";
  }

  // Puts the start of the tab order at the top of the page, then takes the first item.
  // The window may hand the page a key ahead of a click still queued, so a Tab that
  // went first and was undone by the click is pressed again.
  void focus_first_item(const Theme& theme = DEFAULT_THEME) {
    bool ringed = false;
    for (int attempt = 0; attempt < 3 && !ringed; ++attempt) {
      click(LOGO_X, LOGO_Y);
      key("Tab");
      ringed =
          wait_for([&](const Image& f) { return item_ringed(f, DASHBOARD, theme); }, "first-item")
              .has_value();
    }
    ASSERT_TRUE(ringed) << "Tab from the top did not reach the first item";
  }

  // Presses `step` until the ring is on the item, as the tab order says it must be then.
  void step_to_item(const std::string& step, int times, int item) {
    key(step, times);
    ASSERT_TRUE(wait_for([&](const Image& f) { return item_ringed(f, item); },
                         "ring-" + std::to_string(item)))
        << step << " did not reach item " << item;
  }

  // The key on the focused item opens its view: the item is marked, its ring stays.
  void open_with(const std::string& name, int item) {
    key(name);
    const auto frame =
        wait_for([&](const Image& f) { return item_active(f, item) && item_ringed(f, item); },
                 name + "-" + std::to_string(item));
    ASSERT_TRUE(frame) << name << " on item " << item << " did not open its view";
    for (int other = 0; other < 5; ++other) {
      if (other == item) continue;
      EXPECT_FALSE(item_active(*frame, other)) << other;
    }
  }

  // Tab from the last item reaches the scroll area; the keys scroll it there and back.
  void scroll_by_keys() {
    key("Tab");
    const auto top = wait_for([](const Image& f) { return content_ringed(f); }, "content");
    ASSERT_TRUE(top) << "the scroll area did not take the focus";
    save_png(*top, "keyboard-reports-top");
    key("Next");
    const auto down = wait_for(
        [&](const Image& f) { return content_ringed(f) && !same_view(f, *top); }, "page-down");
    ASSERT_TRUE(down) << "Page Down did not scroll the reports";
    save_png(*down, "keyboard-reports-page-down");
    key("Home");
    EXPECT_TRUE(wait_for([&](const Image& f) { return same_view(f, *top); }, "home"))
        << "Home did not scroll back to the top";
  }

  TempDir home_;
  X11Connection x_{virtual_display().name()};
  std::optional<ChildProcess> program_;
  std::optional<Window> window_;
};

TEST_F(KeyboardWindow, ReturnAndSpaceOnEachItemOpenItsViewAndTheReportsScrollByKeys) {
  ASSERT_NO_FATAL_FAILURE(unlock());
  ASSERT_NO_FATAL_FAILURE(focus_first_item());
  // Return going down from the dashboard's item.
  for (int item = 1; item < 5; ++item) {
    ASSERT_NO_FATAL_FAILURE(step_to_item("Tab", 1, item));
    ASSERT_NO_FATAL_FAILURE(open_with("Return", item));
  }
  // Space going back up; the reports are scrolled on the way.
  for (int item = REPORTS; item >= 0; --item) {
    ASSERT_NO_FATAL_FAILURE(step_to_item("shift+Tab", 1, item));
    ASSERT_NO_FATAL_FAILURE(open_with("space", item));
    if (item == REPORTS) {
      ASSERT_NO_FATAL_FAILURE(step_to_item("Tab", 1, SETTINGS));
      ASSERT_NO_FATAL_FAILURE(scroll_by_keys());
      ASSERT_NO_FATAL_FAILURE(step_to_item("shift+Tab", 2, REPORTS));
    }
  }
  // The two that each pass left out.
  ASSERT_NO_FATAL_FAILURE(step_to_item("Tab", 4, SETTINGS));
  ASSERT_NO_FATAL_FAILURE(open_with("space", SETTINGS));
  ASSERT_NO_FATAL_FAILURE(step_to_item("shift+Tab", 4, DASHBOARD));
  ASSERT_NO_FATAL_FAILURE(open_with("Return", DASHBOARD));
}

TEST_F(KeyboardWindow, ReturnSetsThePasswordInTheSettingsAndPostsTheNewTransactionForm) {
  ASSERT_NO_FATAL_FAILURE(unlock());
  ASSERT_NO_FATAL_FAILURE(focus_first_item());
  ASSERT_NO_FATAL_FAILURE(step_to_item("Tab", 4, SETTINGS));
  ASSERT_NO_FATAL_FAILURE(open_with("Return", SETTINGS));
  // The scroll area, then the form: both passwords, the question, the answer.
  key("Tab", 2);
  type(NEW_PASSWORD);
  key("Tab");
  type(NEW_PASSWORD);
  key("Tab");
  key("Down");
  key("Tab");
  type("Alice");
  key("Return");
  const Box content{SIDEBAR_WIDTH, 0, WIDTH - SIDEBAR_WIDTH, HEIGHT};
  const auto set =
      wait_for([&](const Image& f) { return pixels_near(f, content, POSITIVE, 30) >= 200; }, "set");
  ASSERT_TRUE(set) << "Return in the answer did not set the password";
  save_png(*set, "keyboard-settings-set");

  // Back up the tab order to the transactions item: the answer, the question, both
  // passwords, the scroll area and two items lie between.
  ASSERT_NO_FATAL_FAILURE(step_to_item("shift+Tab", 7, TRANSACTIONS));
  key("Return");
  ASSERT_TRUE(wait_for(
      [](const Image& f) { return item_active(f, TRANSACTIONS) && void_buttons(f) == 2; }, "list"))
      << "no transaction list with two void buttons";
  // Two items and the scroll area, then the list's "+" button.
  key("Tab", 4);
  key("Return");
  const auto form = wait_for([](const Image& f) { return wide_fields(f).size() == 2; }, "form");
  ASSERT_TRUE(form) << "Return on the list's button did not open the form";
  const Box memo = wide_fields(*form).back();
  click(memo.centre_x(), memo.centre_y());
  // Keys could reach the page ahead of the click: typing waits for the field's focus.
  ASSERT_TRUE(wait_for(
      [&](const Image& f) {
        for (int x = memo.x - 3; x < memo.x; ++x)
          if (near(f.at(x, memo.centre_y()), DEFAULT_THEME.accent, 24)) return true;
        return false;
      },
      "memo"))
      << "the memo field did not take the focus";
  type("Return");
  // The first line's account list takes the next account; then its debit, and the
  // second line's credit six stops further on.
  key("Tab");
  key("Down");
  key("Tab");
  type("50");
  key("Tab", 6);
  type("50");
  key("Return");
  const auto posted =
      wait_for([](const Image& f) { return item_active(f, TRANSACTIONS) && void_buttons(f) == 3; },
               "posted");
  ASSERT_TRUE(posted) << "Return in the form did not post it";
  save_png(*posted, "keyboard-transaction-posted");

  close_window();
  with_serve(home_, [](const auto& invoke) {
    const auto answer = invoke("cmd_unlock", R"({"password":")" + NEW_PASSWORD + R"("})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200)
        << "the password set by Return does not unlock: " << answer->body;
  });
}

TEST_F(KeyboardWindow, TheFocusRingShowsOnTheItemsAndTheScrollAreaInEveryTheme) {
  ASSERT_NO_FATAL_FAILURE(unlock());
  ASSERT_NO_FATAL_FAILURE(focus_first_item());
  ASSERT_NO_FATAL_FAILURE(step_to_item("Tab", 4, SETTINGS));
  ASSERT_NO_FATAL_FAILURE(open_with("Return", SETTINGS));
  // Each theme in turn after the one in force, so that each Return shows by the new
  // background before the next click: the window may hand a click to the page ahead of
  // keys still queued.
  for (size_t n = 1; n <= std::size(THEMES); ++n) {
    const size_t i = n % std::size(THEMES);
    const Theme& theme = THEMES[i];
    SCOPED_TRACE(theme.id);
    // From the settings item: the scroll area, the form's five stops, the two language
    // buttons, then the theme buttons in order.
    key("Tab", 8 + int(i) + 1);
    key("Return");
    ASSERT_TRUE(
        wait_for([&](const Image& f) { return near(f.at(WIDTH - 20, 10), theme.background, 2); },
                 std::string("theme-") + theme.id))
        << "the theme's button did not apply it";
    ASSERT_NO_FATAL_FAILURE(focus_first_item(theme));
    key("Tab", 5);
    const auto ringed = wait_for([&](const Image& f) { return content_ringed(f, theme); },
                                 std::string("content-") + theme.id);
    ASSERT_TRUE(ringed) << "no ring round the scroll area";
    save_png(*ringed, std::string("keyboard-ring-") + theme.id);
    const Rgb& ground = ringed->at(CONTENT_RING_X + 8, HEIGHT / 2);
    EXPECT_GE(contrast(ringed->at(CONTENT_RING_X, HEIGHT / 2), ground), 3.0);
    key("shift+Tab");
    const auto item = wait_for([&](const Image& f) { return item_ringed(f, SETTINGS, theme); },
                               std::string("item-") + theme.id);
    ASSERT_TRUE(item) << "no ring round the settings item";
    const int ring = *item_ring_x(*item, SETTINGS, theme);
    EXPECT_GE(contrast(item->at(ring, ITEM_Y[SETTINGS]), item->at(2, ITEM_Y[SETTINGS])), 3.0);
  }
}

}  // namespace
