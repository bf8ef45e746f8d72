// The real program's window, by keyboard: a view drawn again keeps the focus where the
// user was, on the theme or language button pressed.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "keyboard_window.hpp"

namespace {

// The view's heading and the line below it, in the page's language.
bool same_heading(const Image& a, const Image& b) {
  for (int y = 30; y < 100; ++y)
    for (int x = SIDEBAR_WIDTH + 30; x < WIDTH / 2; ++x)
      if (!near(a.at(x, y), b.at(x, y), 4)) return false;
  return true;
}

using ChoiceWindow = KeyboardWindow;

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
