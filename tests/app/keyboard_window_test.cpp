// The real program's window driven from the keyboard, judged from its own pixels: the
// navigation items open their views with Return and Space, the reports view scrolls by
// keys, Return sets the password and posts a transaction, and the focus ring shows in
// every theme. WebKitGTK, unlike Chromium, lets a scroll area take the focus only when
// it has a tabindex, so only the window can tell.

#include "keyboard_window.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const std::string NEW_PASSWORD = "19991231";

const Rgb POSITIVE = {0x86, 0xef, 0xac};  // the success line and toast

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
