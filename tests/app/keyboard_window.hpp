#pragma once

// The real program's window over books with a password and a few transactions, driven
// from the keyboard and judged from its own pixels.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "program_window.hpp"

// The items start 12px in; the ring drawn round a focused one lies in the few pixels
// left of that.
inline constexpr int ITEM_LEFT = 12;
// The scroll area's ring lies just inside its left edge, where the view never draws.
inline constexpr int CONTENT_RING_X = SIDEBAR_WIDTH + 1;
// The logo's heading takes no focus: a click there starts the tab order from the top.
inline constexpr int LOGO_X = 100, LOGO_Y = 42;
// Off every control, so that nothing shows hovered.
inline constexpr int REST_X = 120, REST_Y = 770;

// ---- Pixels --------------------------------------------------------------------

// The views' own part of a frame: right of the scroll area's ring, left of its scroll bar.
// A view drawn again after a scroll may differ by a unit in a few antialiased pixels.
inline bool same_view(const Image& a, const Image& b) {
  for (int y = 4; y < HEIGHT - 4; ++y)
    for (int x = CONTENT_RING_X + 3; x < WIDTH - 16; ++x)
      if (!near(a.at(x, y), b.at(x, y), 4)) return false;
  return true;
}

// Where the ring crosses the item's middle row, if it does.
inline std::optional<int> item_ring_x(const Image& frame, int item, const Theme& theme) {
  for (int x = ITEM_LEFT - 1; x >= ITEM_LEFT - 6; --x)
    if (near(frame.at(x, ITEM_Y[item]), theme.accent, 12)) return x;
  return std::nullopt;
}

inline bool item_ringed(const Image& frame, int item, const Theme& theme = DEFAULT_THEME) {
  return item_ring_x(frame, item, theme).has_value();
}

inline bool content_ringed(const Image& frame, const Theme& theme = DEFAULT_THEME) {
  return near(frame.at(CONTENT_RING_X, HEIGHT / 2), theme.accent, 12);
}

// ---- Processes -----------------------------------------------------------------

// A password and `postings` transactions, as an earlier run would have left them: the
// same two first, then numbered ones, each dated a day earlier than the one before, so
// that no two rows of a list look alike.
inline void set_up_books(const TempDir& home, int postings = 2) {
  with_serve(home, [&](const Invoke& invoke) {
    ASSERT_NO_FATAL_FAILURE(set_password(invoke));
    // Default chart: 2 银行存款, 5 信用卡, 8 工资收入, 10 餐饮支出.
    for (const auto& [memo, debit, credit] :
         {std::tuple{"工资", 2, 8}, std::tuple{"聚餐", 10, 5}}) {
      ASSERT_NO_FATAL_FAILURE(post_transaction(invoke, memo, debit, credit, "120"));
    }
    for (int i = 3; i <= postings; ++i) {
      ASSERT_NO_FATAL_FAILURE(post_transaction(invoke, "第" + std::to_string(i) + "笔", 10, 5,
                                               std::to_string(i), today(i)));
    }
  });
}

// ---- The window ----------------------------------------------------------------

class KeyboardWindow : public ProgramWindow {
 protected:
  // How many transactions the books hold when the window opens.
  virtual int postings() const { return 2; }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(set_up_books(home_, postings()));
    ASSERT_NO_FATAL_FAILURE(open_window());
    // Without a window manager the keys go to the window under the pointer.
    xdotool({"mousemove", std::to_string(REST_X), std::to_string(REST_Y)});
  }

  // A frame that never shows is kept under the wait's name.
  std::optional<Image> wait_for(const std::function<bool(const Image&)>& ready,
                                const std::string& name) {
    return settled_frame([this] { return capture(); }, ready, HANG_GUARD,
                         "keyboard-timed-out-" + name);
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
