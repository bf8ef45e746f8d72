// The real program's window, by keyboard and mouse: the void confirmation declines on
// Return and Escape and voids only by its accepting button, and a view drawn again keeps
// the focus where the user was: on the theme or language button pressed, or, once the
// voided row's button is gone, on the next row's, with a long list kept where it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "keyboard_window.hpp"

using namespace std::chrono_literals;

namespace {

// The view's heading and the line below it, in the page's language.
bool same_heading(const Image& a, const Image& b) {
  for (int y = 30; y < 100; ++y)
    for (int x = SIDEBAR_WIDTH + 30; x < WIDTH / 2; ++x)
      if (!near(a.at(x, y), b.at(x, y), 4)) return false;
  return true;
}

// The focus ring drawn round a control lies a few pixels left of it.
bool ringed_left_of(const Image& frame, const Box& control, const Theme& theme = DEFAULT_THEME) {
  for (int x = control.x - 1; x >= control.x - 6; --x)
    if (near(frame.at(x, control.centre_y()), theme.accent, 12)) return true;
  return false;
}

// The void button that shows the focus ring, if one does.
std::optional<Box> ringed_void_button(const Image& frame) {
  for (const Box& button : void_buttons(frame))
    if (ringed_left_of(frame, button)) return button;
  return std::nullopt;
}

// The list's "+" button at the top right shows only while the list is at its top.
bool list_at_top(const Image& frame) {
  return near(frame.at(WIDTH - 100, 64), DEFAULT_THEME.accent, 12);
}

// Below the end of the list lies the bare page, where the card would be anywhere else.
bool list_at_end(const Image& frame) {
  return near(frame.at(WIDTH / 2, HEIGHT - 10), DEFAULT_THEME.background, 2);
}

// The rows' dates, top to bottom: the same pixels there mean the list has not moved. The
// columns right of them may shift as the table fits a voided row's wider badge.
bool same_rows(const Image& a, const Image& b) {
  for (int y = 4; y < HEIGHT - 4; ++y)
    for (int x = CONTENT_RING_X + 3; x < SIDEBAR_WIDTH + 200; ++x)
      if (!near(a.at(x, y), b.at(x, y), 4)) return false;
  return true;
}

class ChoiceWindow : public KeyboardWindow {
 protected:
  // The transaction list drawn afresh from the books, by way of the dashboard, showing
  // `buttons` void buttons: nothing from before the round trip can pass for it.
  void open_list_afresh(size_t buttons, const std::string& name) {
    click(ITEM_X, ITEM_Y[DASHBOARD]);
    ASSERT_TRUE(wait_for(
        [](const Image& f) { return item_active(f, DASHBOARD) && void_buttons(f).empty(); },
        "dashboard-" + name))
        << "no dashboard";
    click(ITEM_X, ITEM_Y[TRANSACTIONS]);
    ASSERT_TRUE(wait_for(
        [&](const Image& f) {
          return item_active(f, TRANSACTIONS) && void_buttons(f).size() == buttons;
        },
        "list-" + name))
        << "no list with " << buttons << " void buttons";
  }

  Image capture_dialog(Window dialog) {
    const auto [width, height] = x_.size(dialog);
    return {width, height, x_.capture(dialog, width, height)};
  }

  // The confirmation over the window once it is drawn (not one colour) and two frames
  // of it agree; it then has the keyboard.
  std::optional<Window> wait_for_confirmation(const std::string& name) {
    std::optional<Image> last;
    for (auto waited = 0ms; waited < HANG_GUARD; waited += 100ms) {
      std::this_thread::sleep_for(100ms);
      const auto dialog = x_.find_transient_for(*window_);
      if (!dialog) continue;
      Image frame = capture_dialog(*dialog);
      const bool drawn =
          !frame.pixels.empty() && std::ranges::any_of(frame.pixels, [&](const Rgb& p) {
            return !near(p, frame.pixels.front(), 8);
          });
      if (drawn && last && *last == frame) {
        save_png(frame, "keyboard-confirmation-" + name);
        xdotool({"windowfocus", "--sync", std::to_string(*dialog)});
        return dialog;
      }
      last = drawn ? std::optional<Image>(std::move(frame)) : std::nullopt;
    }
    return std::nullopt;
  }

  // Without a window manager nothing hands the keyboard back to the window once its
  // dialog has gone.
  bool wait_for_confirmation_closed() {
    if (!wait_until([&] { return !x_.find_transient_for(*window_); }, HANG_GUARD)) return false;
    xdotool({"windowfocus", "--sync", std::to_string(*window_)});
    return true;
  }

  // The accepting button is the second one: the focus shows there before Return.
  void accept_by_keyboard(Window dialog) {
    const Image before = capture_dialog(dialog);
    key("Tab");
    ASSERT_TRUE(wait_until([&] { return !(capture_dialog(dialog) == before); }, HANG_GUARD))
        << "Tab did not move the focus in the confirmation";
    key("Return");
  }
};

// A stray Return must not void: Return and Escape decline the confirmation, and only its
// accepting button voids, reached by Tab or clicked. The list drawn again after a void
// by keyboard has the focus on the next row's void button.
TEST_F(ChoiceWindow, ReturnAndEscapeDeclineTheVoidConfirmationAndOnlyItsAcceptingButtonVoids) {
  ASSERT_NO_FATAL_FAILURE(unlock());
  size_t active = 2;
  for (const std::string answer : {"Return", "Escape", "Tab Return", "click"}) {
    SCOPED_TRACE(answer);
    const std::string name = answer.substr(0, answer.find(' '));
    ASSERT_NO_FATAL_FAILURE(open_list_afresh(active, name));
    const Box button = void_buttons(capture()).front();
    if (answer == "click") {
      click(button.centre_x(), button.centre_y());
    } else {
      // From the transactions item, clicked: two items, the scroll area and the "+"
      // button, then the first void button.
      key("Tab", 5);
      ASSERT_TRUE(wait_for([&](const Image& f) { return ringed_left_of(f, button); },
                           "void-button-" + name))
          << "Tab did not reach the void button";
      key("Return");
    }
    const auto dialog = wait_for_confirmation(name);
    ASSERT_TRUE(dialog) << "no confirmation";
    const bool voids = answer == "Tab Return" || answer == "click";
    if (answer == "Tab Return") {
      ASSERT_NO_FATAL_FAILURE(accept_by_keyboard(*dialog));
    } else if (answer == "click") {
      // Cancel and OK share the row below the text, OK on the right.
      const auto [width, height] = x_.size(*dialog);
      xdotool({"mousemove", "--window", std::to_string(*dialog), std::to_string(width * 3 / 4),
               std::to_string(height - 12), "click", "1"});
      xdotool({"mousemove", std::to_string(REST_X), std::to_string(REST_Y)});
    } else {
      key(answer);
    }
    ASSERT_TRUE(wait_for_confirmation_closed()) << "the confirmation stayed open";
    if (!voids) continue;
    --active;
    ASSERT_TRUE(wait_for([&](const Image& f) { return void_buttons(f).size() == active; },
                         "voided-" + name))
        << "the accepted confirmation did not void";
    if (answer == "Tab Return") {
      const auto next = wait_for([](const Image& f) { return ringed_void_button(f).has_value(); },
                                 "next-void-button");
      ASSERT_TRUE(next) << "the list drawn again has no focus on the other row's void button";
      EXPECT_GT(ringed_void_button(*next)->y, button.y);
    }
  }
  ASSERT_NO_FATAL_FAILURE(open_list_afresh(0, "end"));
}

// More rows than the window shows, so that a row far down is reached only by scrolling.
class LongListWindow : public ChoiceWindow {
 protected:
  int postings() const override { return 30; }

  // Voids the row whose button has the focus in `before` by keyboard; the focus must
  // move to the nearest void button below it, or above it when `above`, and the rows
  // must stay where they were.
  void void_focused_row(const Image& before, bool above, const std::string& name) {
    const Box doomed = *ringed_void_button(before);
    key("Return");
    const auto dialog = wait_for_confirmation(name);
    ASSERT_TRUE(dialog) << "no confirmation";
    ASSERT_NO_FATAL_FAILURE(accept_by_keyboard(*dialog));
    ASSERT_TRUE(wait_for_confirmation_closed()) << "the confirmation stayed open";
    // The row's button gone from its place, and a ring on another.
    const auto gone = [&](const Image& f) {
      return std::ranges::none_of(void_buttons(f), [&](const Box& b) {
        return b.y < doomed.bottom() && doomed.y < b.bottom();
      });
    };
    const auto after =
        wait_for([&](const Image& f) { return gone(f) && ringed_void_button(f).has_value(); },
                 "long-list-voided-" + name);
    ASSERT_TRUE(after) << "the list drawn again has no focus on a void button";
    save_png(*after, "keyboard-long-list-voided-" + name);
    EXPECT_TRUE(same_rows(before, *after)) << "the list moved";
    const Box focused = *ringed_void_button(*after);
    const auto between = [&](const Box& b) {
      return above ? b.y > focused.y && b.y < doomed.y : b.y < focused.y && b.y > doomed.y;
    };
    EXPECT_TRUE(above ? focused.y < doomed.y : focused.y > doomed.y)
        << "the focus went the wrong way";
    EXPECT_TRUE(std::ranges::none_of(void_buttons(*after), between))
        << "the focus passed over a nearer void button";
  }
};

// A void by keyboard far down the list keeps the list where it was, its voided row in
// sight, and hands the focus to the next row's void button; after the last row, to the
// row above.
TEST_F(LongListWindow, AVoidByKeyboardFarDownKeepsTheListWhereItWasAndFocusesTheNextButton) {
  ASSERT_NO_FATAL_FAILURE(unlock());
  click(ITEM_X, ITEM_Y[TRANSACTIONS]);
  ASSERT_TRUE(wait_for(
      [](const Image& f) { return item_active(f, TRANSACTIONS) && !void_buttons(f).empty(); },
      "long-list"))
      << "no list";
  // From the transactions item, clicked: two items, the scroll area and the "+" button,
  // then the void buttons row by row: the 25th of 30. Where the engine brings a button
  // into view after a quick run of keys is its own, so Page Down, more often than the
  // list needs from anywhere, then puts the list at its end: keys follow the Tabs in
  // order and move no focus. There the 25th is known by the five buttons below it.
  key("Tab", 4 + 25);
  key("Next", 4);
  const auto far_down = wait_for(
      [](const Image& f) {
        const auto ringed = ringed_void_button(f);
        return ringed && !list_at_top(f) && list_at_end(f) &&
               std::ranges::count_if(void_buttons(f),
                                     [&](const Box& b) { return b.y > ringed->y; }) == 5;
      },
      "long-list-row-25");
  ASSERT_TRUE(far_down) << "Tab did not reach a void button far down the list";
  ASSERT_NO_FATAL_FAILURE(void_focused_row(*far_down, false, "25"));

  // On from the 26th to the last.
  key("Tab", 4);
  const auto last = wait_for(
      [](const Image& f) {
        const auto ringed = ringed_void_button(f);
        return ringed && list_at_end(f) && ringed->y == void_buttons(f).back().y;
      },
      "long-list-row-30");
  ASSERT_TRUE(last) << "Tab did not reach the last row's void button";
  ASSERT_NO_FATAL_FAILURE(void_focused_row(*last, true, "30"));
}

// Choosing a theme or a language draws the settings again; the focus stays on the button
// pressed, so Tab or Shift+Tab and a key choose the next one.
TEST_F(ChoiceWindow, AThemeOrALanguageChosenByKeyKeepsTheFocusOnTheButtonPressed) {
  ASSERT_NO_FATAL_FAILURE(unlock());
  ASSERT_NO_FATAL_FAILURE(focus_first_item());
  ASSERT_NO_FATAL_FAILURE(step_to_item("Tab", 4, SETTINGS));
  ASSERT_NO_FATAL_FAILURE(open_with("Return", SETTINGS));
  // From the settings item: the scroll area, the form's five stops, the two language
  // buttons, then the theme buttons in order; the second theme's first.
  key("Tab", 10);
  std::optional<Image> chosen;
  for (const auto& [press, i] : {std::pair{"space", 1}, std::pair{"Return", 2},
                                 std::pair{"space", 3}, std::pair{"Return", 4}}) {
    const Theme& theme = THEMES[i];
    SCOPED_TRACE(theme.id);
    if (i > 1) key("Tab");
    key(press);
    chosen =
        wait_for([&](const Image& f) { return near(f.at(WIDTH - 20, 10), theme.background, 2); },
                 std::string("chosen-") + theme.id);
    ASSERT_TRUE(chosen) << press << " on the theme's button did not apply it";
  }
  save_png(*chosen, "keyboard-theme-chosen");

  // Back past the five themes to English, then each language in turn by either key.
  std::optional<Image> shown[2] = {chosen, std::nullopt};  // Chinese, English
  for (const auto& [step, times, press, lang] :
       {std::tuple{"shift+Tab", 5, "Return", 1}, std::tuple{"shift+Tab", 1, "space", 0},
        std::tuple{"Tab", 1, "space", 1}, std::tuple{"shift+Tab", 1, "Return", 0}}) {
    SCOPED_TRACE(std::string(press) + (lang == 1 ? " on English" : " on Chinese"));
    key(step, times);
    key(press);
    const std::optional<Image>& other = shown[1 - lang];
    const std::optional<Image>& same = shown[lang];
    const auto frame = wait_for(
        [&](const Image& f) { return same ? same_heading(f, *same) : !same_heading(f, *other); },
        std::string("language-") + press + "-" + std::to_string(lang));
    ASSERT_TRUE(frame) << press << " on the language's button did not choose it";
    if (!same) shown[lang] = frame;
  }
  save_png(*shown[1], "keyboard-language-chosen");
}

}  // namespace
