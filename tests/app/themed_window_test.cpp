// The real program's window, judged from its own pixels: the settings and the
// new-transaction form in each of the five themes (WebKitGTK, unlike Chromium, draws
// native controls in the light GTK theme whatever the page's colours), and an unlock
// that waits out its back-off.

#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program_window.hpp"

using namespace std::chrono_literals;

namespace {

const Rgb DEFAULT_CARD = {0x1e, 0x29, 0x3b};

// ---- Pixels --------------------------------------------------------------------

// A control the light GTK theme drew: a solid near-white region. Text of the same
// colour is made of strokes and fills far less of its bounding box.
std::vector<Box> light_boxes(const Image& image) {
  std::vector<Box> boxes;
  for (const Box& box : regions(image, light, SIDEBAR_WIDTH)) {
    if (box.count >= 200 && box.count >= 0.85 * box.w * box.h) boxes.push_back(box);
  }
  return boxes;
}

// The longest row of near-white pixels: a pop-up of the light GTK theme shows one as
// wide as itself, while no text of the page comes near it.
int longest_light_run(const Image& image) {
  int longest = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0, run = 0; x < image.width; ++x) {
      run = light(image.at(x, y)) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  return longest;
}

// The smallest box around every pixel that differs between two frames of one size.
Box changed_box(const Image& before, const Image& after) {
  int x0 = after.width, y0 = after.height, x1 = -1, y1 = -1;
  long count = 0;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if (!near(before.at(x, y), after.at(x, y), 0)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        ++count;
      }
  return {x0, y0, std::max(0, x1 - x0 + 1), std::max(0, y1 - y0 + 1), count};
}

// The accent-coloured "+" button at the top right of the transaction list.
std::optional<Box> new_transaction_button(const Image& frame, const Theme& theme) {
  for (const Box& box : regions(
           frame, [&](const Rgb& p) { return near(p, theme.accent, 2); }, WIDTH - 300))
    if (box.w >= 60 && box.h >= 24 && box.y < 130) return box;
  return std::nullopt;
}

// Each posting line below the date and the memo starts with its account list.
std::optional<Box> first_account_list(const Image& frame, const Theme& theme) {
  const Box memo = wide_fields(frame, theme).back();
  for (const Box& box : fields(frame, theme, 100, 24))
    if (box.y > memo.bottom() && box.w >= 250) return box;
  return std::nullopt;
}

// How far the most distinct pixel inside the box (its text) stands from the box's ground.
double text_contrast(const Image& image, const Box& box, const Rgb& ground) {
  double strongest = 1;
  for (int y = box.y + 2; y < box.bottom() - 2; ++y)
    for (int x = box.x + 2; x < box.x + box.w - 2; ++x)
      strongest = std::max(strongest, contrast(image.at(x, y), ground));
  return strongest;
}

std::string describe(const std::vector<Box>& boxes) {
  std::string text;
  for (const Box& box : boxes)
    text += " " + std::to_string(box.w) + "x" + std::to_string(box.h) + "+" +
            std::to_string(box.x) + "+" + std::to_string(box.y);
  return text.empty() ? " none" : text;
}

// ---- Processes -----------------------------------------------------------------

// Sets the books up as a user would have done in an earlier run: a password and a month
// with figures as large as the page must show.
void set_up_books(const TempDir& home) {
  with_serve(home, [](const Invoke& invoke) {
    ASSERT_NO_FATAL_FAILURE(set_password(invoke));
    // Default chart: 2 银行存款, 5 信用卡, 8 工资收入, 10 餐饮支出.
    post_transaction(invoke, "十二月工资、年终奖金与各项补贴一并入账", 2, 8, "999999999.99");
    post_transaction(invoke, "聚餐", 10, 5, "1234.56");
  });
}

// ---- The window ----------------------------------------------------------------

class ThemedWindow : public ProgramWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(set_up_books(home_));
    ASSERT_NO_FATAL_FAILURE(open_window());
  }

  // The screen where the window lies (at the origin, with no window manager), with
  // whatever pops up over it.
  Image capture_screen() { return {WIDTH, HEIGHT, x_.capture(x_.root(), WIDTH, HEIGHT)}; }

  // Waits for the window, or for what `grab` captures instead, to settle on what `ready`
  // looks for.
  std::optional<Image> wait_for(const std::function<bool(const Image&)>& ready,
                                std::chrono::milliseconds limit = HANG_GUARD,
                                std::function<Image()> grab = {}) {
    if (!grab) grab = [this] { return capture(); };
    return settled_frame(grab, ready, limit, "window-timed-out");
  }

  void click(int x, int y) {
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }

  // The unlock screen in the default theme: its badge, its one field and, unless an
  // unlock is pending, its button.
  static bool unlock_screen(const Image& frame) {
    return near(frame.at(700, 133), THEMES[0].accent, 12) &&
           fields(frame, THEMES[0], 300, 30).size() == 1;
  }

  static std::optional<Box> unlock_button(const Image& frame) {
    for (const Box& box : regions(
             frame, [](const Rgb& p) { return near(p, THEMES[0].accent, 2); }, SIDEBAR_WIDTH))
      if (box.w >= 300 && box.h >= 30) return box;
    return std::nullopt;
  }

  // Every start is locked: the password goes into the unlock screen, key by key. Notes
  // whether a frame showed the unlock pending, its button dimmed.
  void unlock() {
    auto frame = wait_for(unlock_screen);
    ASSERT_TRUE(frame) << "no unlock screen";
    ASSERT_TRUE(unlock_button(*frame));
    const Box field = fields(*frame, THEMES[0], 300, 30).front();
    // A key lost on the way leaves a short password, which the page refuses without a
    // call; the password is then typed again.
    std::optional<Image> unlocked;
    for (int attempt = 0; attempt < 3 && !unlocked; ++attempt) {
      click(field.centre_x(), field.centre_y());
      xdotool({"key", "ctrl+a", "BackSpace"});
      xdotool({"type", "--delay", "80", PASSWORD});
      xdotool({"key", "Return"});
      unlocked = wait_for([&](const Image& f) {
        if (unlock_screen(f) && !unlock_button(f)) {
          if (!pending_shown_) save_png(f, "window-unlock-pending");
          pending_shown_ = true;
        }
        return item_active(f, DASHBOARD);
      });
    }
    ASSERT_TRUE(unlocked) << "the books did not unlock";
    dashboard_ = std::move(*unlocked);
  }

  bool pending_shown_ = false;
  Image dashboard_;
};

// The shell runs the unlock on the window's own thread, so until it returns the window
// shows what it painted last: that must be the pending unlock, not the idle screen.
TEST_F(ThemedWindow, AnUnlockWaitingOutItsBackOffShowsItselfPending) {
  // One failed unlock on record: the next one first waits two seconds.
  write_bytes(home_.path() / "data" / "com.pellorin.tarnwick" / ".tnk_attempts", "1");
  ASSERT_NO_FATAL_FAILURE(unlock());
  EXPECT_TRUE(pending_shown_) << "the window never showed the pending unlock";
}

TEST_F(ThemedWindow, EveryControlOfTheFormAndTheSettingsFollowsEachTheme) {
  ASSERT_NO_FATAL_FAILURE(unlock());
  save_png(dashboard_, "window-dashboard");
  for (const Theme& theme : THEMES) {
    SCOPED_TRACE(theme.id);
    const auto dot = [&](const Image& frame) -> std::optional<Box> {
      for (const Box& box : regions(
               frame, [&](const Rgb& p) { return near(p, theme.accent, 2); }, SIDEBAR_WIDTH))
        if (box.w >= 10 && box.w <= 18 && box.h >= 10 && box.h <= 18) return box;
      return std::nullopt;
    };

    // The settings, switched to the theme by its own button.
    click(ITEM_X, ITEM_Y[SETTINGS]);
    auto frame = wait_for([&](const Image& f) { return dot(f).has_value(); });
    ASSERT_TRUE(frame) << "no settings view with the theme's button";
    const Box button = *dot(*frame);
    click(button.centre_x(), button.centre_y());
    frame = wait_for(
        [&](const Image& f) { return near(f.at(WIDTH - 20, 10), theme.background, 2) && dot(f); });
    ASSERT_TRUE(frame) << "the theme did not apply";
    save_png(*frame, std::string("window-") + theme.id + "-settings");
    EXPECT_EQ(describe(light_boxes(*frame)), " none") << "light controls in the settings";
    // Two rows of two fields: the passwords, then the question's list and the answer.
    const auto settings_fields = fields(*frame, theme, 200, 30);
    const auto question =
        std::find_if(settings_fields.begin(), settings_fields.end(), [&](const Box& box) {
          return box.x == settings_fields.front().x && box.y > settings_fields.front().bottom();
        });
    ASSERT_NE(question, settings_fields.end())
        << "no question list drawn in the theme; fields:" << describe(settings_fields);
    EXPECT_GE(text_contrast(*frame, *question, theme.input), 4.5) << "the question list's text";

    // The transaction list, then the new-transaction form from its header button.
    click(ITEM_X, ITEM_Y[TRANSACTIONS]);
    frame = wait_for([&](const Image& f) { return new_transaction_button(f, theme).has_value(); });
    ASSERT_TRUE(frame) << "no transaction list";
    save_png(*frame, std::string("window-") + theme.id + "-transactions");
    const Box add = *new_transaction_button(*frame, theme);
    click(add.centre_x(), add.centre_y());
    frame = wait_for([&](const Image& f) { return new_transaction_form(f, theme); });
    ASSERT_TRUE(frame) << "no new-transaction form";
    save_png(*frame, std::string("window-") + theme.id + "-new-transaction");
    EXPECT_EQ(describe(light_boxes(*frame)), " none") << "light controls in the form";
    const auto account = first_account_list(*frame, theme);
    ASSERT_TRUE(account) << "no account list drawn in the theme; fields:"
                         << describe(fields(*frame, theme, 100, 24));
    EXPECT_GE(text_contrast(*frame, *account, theme.input), 4.5) << "the account list's text";
  }
}

// What GTK and the engine draw over the page follow the dark theme too: the void
// confirmation, a modal dialog of the program's own, and the open account list.
TEST_F(ThemedWindow, TheVoidConfirmationAndTheOpenAccountListAreDark) {
  ASSERT_NO_FATAL_FAILURE(unlock());
  const Theme& theme = THEMES[0];
  // Declined by Escape or by Return, both transactions stay active; accepted by the OK
  // button, reached by Tab, the first one is voided.
  struct Answer {
    const char* name;
    std::vector<std::string> keys;
    size_t left;
  };
  size_t active = 2;
  for (const auto& [name, keys, left] : {Answer{"Escape", {"Escape"}, 2},
                                         Answer{"Return", {"Return"}, 2},
                                         Answer{"Tab-Return", {"Tab", "Return"}, 1}}) {
    active = left;
    SCOPED_TRACE(name);
    click(ITEM_X, ITEM_Y[TRANSACTIONS]);
    const auto list = wait_for([&](const Image& f) { return void_buttons(f).size() == 2; });
    ASSERT_TRUE(list) << "no transaction list with two void buttons";
    const Box button = void_buttons(*list).front();
    click(button.centre_x(), button.centre_y());
    // Off the button, which takes another red while hovered.
    xdotool({"mousemove", std::to_string(WIDTH - 20), std::to_string(HEIGHT - 20)});
    const auto asked = wait_for(
        [&](const Image& f) {
          const Box changed = changed_box(*list, f);
          return changed.w >= 200 && changed.h >= 80;
        },
        HANG_GUARD, [this] { return capture_screen(); });
    ASSERT_TRUE(asked) << "no confirmation";
    save_png(*asked, std::string("window-void-confirmation-") + name);
    EXPECT_LT(longest_light_run(*asked), 120) << "a light confirmation";
    const auto dialog = x_.find_transient_for(*window_);
    ASSERT_TRUE(dialog) << "the confirmation is no dialog of the window";
    EXPECT_EQ(x_.title(*dialog), "Tarnwick");
    EXPECT_TRUE(x_.has_state(*dialog, "_NET_WM_STATE_MODAL"));
    xdotool({"windowfocus", "--sync", std::to_string(*dialog)});
    std::vector<std::string> pressed = {"key"};
    pressed.insert(pressed.end(), keys.begin(), keys.end());
    xdotool(pressed);
    for (auto waited = 0ms; x_.find_transient_for(*window_) && waited < HANG_GUARD; waited += 100ms)
      std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(x_.find_transient_for(*window_)) << "the confirmation stayed open";
    EXPECT_TRUE(wait_for([&](const Image& f) { return void_buttons(f).size() == left; }))
        << "the page did not follow the answer";
  }

  const auto form = [&] {
    const auto list =
        wait_for([&](const Image& f) { return new_transaction_button(f, theme).has_value(); });
    if (!list) return list;
    const Box add = *new_transaction_button(*list, theme);
    click(add.centre_x(), add.centre_y());
    return wait_for([&](const Image& f) { return new_transaction_form(f, theme); });
  }();
  ASSERT_TRUE(form) << "no new-transaction form";
  const auto account = first_account_list(*form, theme);
  ASSERT_TRUE(account) << "no account list";
  click(account->centre_x(), account->centre_y());
  const auto open = wait_for(
      [&](const Image& f) {
        const Box changed = changed_box(*form, f);
        return changed.w >= account->w - 10 && changed.h >= 200;
      },
      HANG_GUARD, [this] { return capture_screen(); });
  ASSERT_TRUE(open) << "the account list did not open";
  save_png(*open, "window-account-list-open");
  EXPECT_LT(longest_light_run(*open), 120) << "a light account list";
  xdotool({"key", "Escape"});

  // A declined confirmation shows no change at once, as an accepted one may do a little
  // later: once the program has ended nothing it was asked is still under way, and the
  // books hold what the page showed.
  close_window();
  with_serve(home_, [&](const Invoke& invoke) {
    ASSERT_NO_FATAL_FAILURE(call_ok(invoke, "cmd_unlock", R"({"password":")" + PASSWORD + R"("})"));
    const auto answer = invoke("cmd_get_transactions", "{}");
    ASSERT_TRUE(answer);
    const auto transactions = nlohmann::json::parse(answer->body);
    const auto still_active = std::count_if(transactions.begin(), transactions.end(),
                                            [](const auto& t) { return t["is_voided"] == false; });
    EXPECT_EQ(size_t(still_active), active) << transactions.dump();
  });
}

// The shell runs the unlock on the window's own thread, so a click made while it waits
// reaches the page only after the answer: the lock screen drawn again for it must still
// say why the unlock failed.
TEST_F(ThemedWindow, AFailedUnlockKeepsItsMessageThroughASidebarClickMadeWhileItWaits) {
  // One failed unlock on record: the next one first waits two seconds.
  write_bytes(home_.path() / "data" / "com.pellorin.tarnwick" / ".tnk_attempts", "1");
  const auto screen = wait_for(unlock_screen);
  ASSERT_TRUE(screen) << "no unlock screen";
  const Box button = *unlock_button(*screen);
  // The "forgot" link below the button, on the card.
  const Box link{button.x, button.bottom() + 8, button.w, 32, 0};
  EXPECT_GE(text_contrast(*screen, link, DEFAULT_CARD), 4.5) << "the link's text";

  const Box field = fields(*screen, THEMES[0], 300, 30).front();
  const Box content{SIDEBAR_WIDTH, 0, WIDTH - SIDEBAR_WIDTH, HEIGHT, 0};
  const auto message_shown = [&](const Image& f) {
    return pixels_near(f, content, NEGATIVE, 40) >= 30;
  };
  // The main thread asleep: the back-off is under way, the window frozen. A thread that
  // runs reads "running", no number.
  const auto waiting = [&] {
    std::ifstream call("/proc/" + std::to_string(program_->pid()) + "/syscall");
    long number = -1;
    return call >> number && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
  };
  // xdotool ends once the X server has taken the click and so queued it for the window:
  // with the main thread still asleep then, the click came while the unlock waited. A
  // machine too slow for that tries again with the next, longer back-off.
  bool clicked_while_waiting = false;
  for (int attempt = 0; attempt < 3 && !clicked_while_waiting; ++attempt) {
    // Ten digits in a field that keeps eight: a key or two lost on the way still leave a
    // wrong password that the page sends.
    click(field.centre_x(), field.centre_y());
    xdotool({"key", "ctrl+a", "BackSpace"});
    xdotool({"type", "--delay", "80", "1999123111"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(wait_until(waiting, HANG_GUARD)) << "the unlock never waited out its back-off";
    click(ITEM_X, ITEM_Y[TRANSACTIONS]);
    clicked_while_waiting = waiting();
  }
  ASSERT_TRUE(clicked_while_waiting) << "no click came while the unlock waited out its back-off";
  EXPECT_TRUE(wait_for(message_shown)) << "no message after the failed unlock";
  // Keys typed now reach the page after the click: once they show, the click is handled.
  xdotool({"type", "--delay", "80", "12345678"});
  const Box inside{field.x + 4, field.y + 4, field.w - 8, field.h - 8, 0};
  const auto typed = wait_for([&](const Image& f) {
    return pixels_near(f, inside, {0xf8, 0xfa, 0xfc}, 60) >= 60;
  });
  ASSERT_TRUE(typed) << "the keys did not reach the field";
  save_png(*typed, "window-unlock-failed-after-click");
  EXPECT_TRUE(message_shown(*typed)) << "the click wiped the failed unlock's message";
}

}  // namespace
