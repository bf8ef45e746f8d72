// The real program's window, by keyboard and mouse: the void confirmation declines on
// Return and Escape and voids only by its accepting button, and a view drawn again keeps
// the focus where the user was: on the theme or language button pressed, or on the
// list's heading once the voided row's button is gone.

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

// A view's heading, at the top left of the view, as wide as its shortest text.
const Box HEADING = {280, 35, 110, 30};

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
    for (auto waited = 0ms; waited < 30s; waited += 100ms) {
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
    if (!wait_until([&] { return !x_.find_transient_for(*window_); }, 30s)) return false;
    xdotool({"windowfocus", "--sync", std::to_string(*window_)});
    return true;
  }
};

// A stray Return must not void: Return and Escape decline the confirmation, and only its
// accepting button voids, reached by Tab or clicked. The list drawn again after a void
// by keyboard has the focus on its heading, so Tab and Return open the form.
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
      // The accepting button is the second one: the focus shows there before Return.
      const Image before = capture_dialog(*dialog);
      key("Tab");
      ASSERT_TRUE(wait_until([&] { return !(capture_dialog(*dialog) == before); }, 30s))
          << "Tab did not move the focus in the confirmation";
      key("Return");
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
      ASSERT_TRUE(wait_for([](const Image& f) { return ringed_left_of(f, HEADING); }, "heading"))
          << "the list drawn again has no focus on its heading";
      key("Tab");
      key("Return");
      ASSERT_TRUE(wait_for([](const Image& f) { return new_transaction_form(f, DEFAULT_THEME); },
                           "form-after-void"))
          << "Tab and Return after the void did not open the form from the list's header";
    }
  }
  ASSERT_NO_FATAL_FAILURE(open_list_afresh(0, "end"));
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
