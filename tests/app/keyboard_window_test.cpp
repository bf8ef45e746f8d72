// The real program's window driven from the keyboard, judged from its own pixels: the
// navigation items open their views with Return and Space, the reports view scrolls by
// keys, Return sets the password and posts a transaction, and the focus ring shows in
// every theme. WebKitGTK, unlike Chromium, lets a scroll area take the focus only when
// it has a tabindex, so only the window can tell.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "program_window.hpp"

using namespace std::chrono_literals;

namespace {

const std::string NEW_PASSWORD = "19991231";

// The items start 12px in; the ring drawn round a focused one lies in the few pixels
// left of that.
constexpr int ITEM_LEFT = 12;
// The scroll area's ring lies just inside its left edge, where the view never draws.
constexpr int CONTENT_RING_X = SIDEBAR_WIDTH + 1;
// The logo's heading takes no focus: a click there starts the tab order from the top.
constexpr int LOGO_X = 100, LOGO_Y = 42;
// Off every control, so that nothing shows hovered.
constexpr int REST_X = 120, REST_Y = 770;

const Rgb POSITIVE = {0x86, 0xef, 0xac};  // the success line and toast

// ---- Pixels --------------------------------------------------------------------

// The views' own part of a frame: right of the scroll area's ring, left of its scroll bar.
// A view drawn again after a scroll may differ by a unit in a few antialiased pixels.
bool same_view(const Image& a, const Image& b) {
  for (int y = 4; y < HEIGHT - 4; ++y)
    for (int x = CONTENT_RING_X + 3; x < WIDTH - 16; ++x)
      if (!near(a.at(x, y), b.at(x, y), 4)) return false;
  return true;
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

// ---- Processes -----------------------------------------------------------------

// A password and two transactions, as an earlier run would have left them.
void set_up_books(const TempDir& home) {
  with_serve(home, [](const Invoke& invoke) {
    ASSERT_NO_FATAL_FAILURE(set_password(invoke));
    // Default chart: 2 银行存款, 5 信用卡, 8 工资收入, 10 餐饮支出.
    for (const auto& [memo, debit, credit] :
         {std::tuple{"工资", 2, 8}, std::tuple{"聚餐", 10, 5}}) {
      ASSERT_NO_FATAL_FAILURE(post_transaction(invoke, memo, debit, credit, "120"));
    }
  });
}

// ---- The window ----------------------------------------------------------------

class KeyboardWindow : public ProgramWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(set_up_books(home_));
    ASSERT_NO_FATAL_FAILURE(open_window());
    // Without a window manager the keys go to the window under the pointer.
    xdotool({"mousemove", std::to_string(REST_X), std::to_string(REST_Y)});
  }

  // A frame that never shows is kept under the wait's name.
  std::optional<Image> wait_for(const std::function<bool(const Image&)>& ready,
                                const std::string& name) {
    return settled_frame([this] { return capture(); }, ready, 30s, "keyboard-timed-out-" + name);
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
  const Box content{SIDEBAR_WIDTH, 0, WIDTH - SIDEBAR_WIDTH, HEIGHT, 0};
  const auto set =
      wait_for([&](const Image& f) { return pixels_near(f, content, POSITIVE, 30) >= 200; }, "set");
  ASSERT_TRUE(set) << "Return in the answer did not set the password";
  save_png(*set, "keyboard-settings-set");

  // Back up the tab order to the transactions item: the answer, the question, both
  // passwords, the scroll area and two items lie between.
  ASSERT_NO_FATAL_FAILURE(step_to_item("shift+Tab", 7, TRANSACTIONS));
  key("Return");
  ASSERT_TRUE(wait_for(
      [](const Image& f) { return item_active(f, TRANSACTIONS) && void_buttons(f).size() == 2; },
      "list"))
      << "no transaction list with two void buttons";
  // Two items and the scroll area, then the list's "+" button.
  key("Tab", 4);
  key("Return");
  const auto form =
      wait_for([](const Image& f) { return new_transaction_form(f, DEFAULT_THEME); }, "form");
  ASSERT_TRUE(form) << "Return on the list's button did not open the form";
  const Box memo = wide_fields(*form, DEFAULT_THEME).back();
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
  const auto posted = wait_for(
      [](const Image& f) { return item_active(f, TRANSACTIONS) && void_buttons(f).size() == 3; },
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
