// A start that stops says why on the desktop too, where nobody reads standard error: in a
// dialog of its own, which Return closes. The line on standard error and the failure
// status stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_run.hpp"
#include "window_pixels.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The text held as the primary selection, as a middle click would paste it elsewhere;
// nothing while nobody holds one.
class PrimarySelection {
 public:
  explicit PrimarySelection(const std::string& display)
      : display_(XOpenDisplay(display.c_str())),
        window_(XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0)) {}
  ~PrimarySelection() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  PrimarySelection(const PrimarySelection&) = delete;
  PrimarySelection& operator=(const PrimarySelection&) = delete;

  std::optional<std::string> text() {
    if (XGetSelectionOwner(display_, XA_PRIMARY) == None) return std::nullopt;
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    const Atom into = XInternAtom(display_, "TARNWICK_TEST_PRIMARY", False);
    XConvertSelection(display_, XA_PRIMARY, utf8, into, window_, CurrentTime);
    XEvent answer{};
    const bool answered = wait_until(
        [&] { return XCheckTypedWindowEvent(display_, window_, SelectionNotify, &answer); },
        HANG_GUARD);
    if (!answered || answer.xselection.property == None) return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> text;
    if (XGetWindowProperty(display_, window_, into, 0, 1 << 16, True, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
      text.emplace(reinterpret_cast<const char*>(data), items);
      XFree(data);
    }
    return text;
  }

 private:
  Display* display_;
  Window window_;
};

class StartFailure : public ::testing::Test {
 protected:
  fs::path data_dir() const { return home_.path() / "data" / "com.pellorin.tarnwick"; }

  void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ChildProcess tool(args, program_environment(home_, true));
    EXPECT_EQ(tool.wait(), 0);
  }

  // A window the process has on the screen, found by the process id it carries.
  std::optional<Window> window_of(const Program& program) {
    ChildProcess search(
        {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program.pid())},
        program_environment(home_, true), PIPE_STDOUT);
    const std::string line = search.first_line();
    if (search.wait() != 0 || line.empty()) return std::nullopt;
    return Window(std::stoul(line));
  }

  // The stopping program's dialog shows the message and follows the dark theme; its text
  // can be selected, and Return closes it. Then the program ends as it always did.
  void expect_stop_dialog(Program& program, const std::string& message, const std::string& shot) {
    std::optional<Window> dialog;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_of(program)) || !program.running(); },
                           HANG_GUARD));
    ASSERT_TRUE(dialog) << "no dialog; the program wrote: " << program.standard_error();
    EXPECT_EQ(x_.title(*dialog), "Tarnwick");

    // Drawn once it shows more than one colour and two frames in a row agree.
    const auto [width, height] = x_.size(*dialog);
    Image frame, last;
    ASSERT_TRUE(wait_until(
        [&] {
          last = std::exchange(frame, Image{width, height, x_.capture(*dialog, width, height)});
          return !frame.pixels.empty() && frame == last &&
                 std::ranges::any_of(frame.pixels,
                                     [&](const Rgb& p) { return p != frame.pixels.front(); });
        },
        HANG_GUARD))
        << "the dialog was never drawn";
    save_png(frame, shot);
    EXPECT_LT(std::ranges::count_if(frame.pixels, light), long(frame.pixels.size() / 4))
        << "a light dialog; see " << ARTIFACTS / (shot + ".png");

    // Tab moves from the button to the text, which selects it whole.
    xdotool({"windowfocus", "--sync", std::to_string(*dialog)});
    xdotool({"key", "Tab"});
    PrimarySelection selection(virtual_display().name());
    std::optional<std::string> selected;
    wait_until([&] { return (selected = selection.text()) == message; }, HANG_GUARD);
    EXPECT_EQ(selected.value_or("(nothing selected)"), message);

    xdotool({"key", "shift+Tab", "Return"});
    EXPECT_EQ(program.exit_status(HANG_GUARD), 1) << "Return did not close the dialog";
    EXPECT_EQ(program.standard_error(), message + "\n");
  }

  TempDir home_;
  X11Connection x_{virtual_display().name()};
};

// A second window over the same books would undo the first one's key files.
TEST_F(StartFailure, ASecondStartOverTheFolderOfARunningWindowSaysSoAndTheFirstGoesOn) {
  Program first(home_, true);
  ASSERT_TRUE(x_.connected());
  std::optional<Window> window;
  ASSERT_TRUE(wait_until([&] { return (window = x_.find_window("Tarnwick")) || !first.running(); },
                         HANG_GUARD));
  ASSERT_TRUE(window) << first.standard_error();
  ASSERT_TRUE(first.running()) << first.standard_error();

  Program second(home_, true, "second-stderr");
  expect_stop_dialog(second, "Tarnwick 已在运行，数据目录正被使用：" + data_dir().string(),
                     "start-failure-second-start");

  EXPECT_TRUE(first.running());
  EXPECT_EQ(x_.find_window("Tarnwick"), window) << "the first window did not go on";
  x_.request_close(*window);
  EXPECT_EQ(first.exit_status(HANG_GUARD), 0);
  EXPECT_EQ(first.standard_error(), "");
}

TEST_F(StartFailure, AnEmptyDatabaseKeyFileSaysSo) {
  ASSERT_TRUE(x_.connected());
  fs::create_directories(data_dir());
  write_bytes(data_dir() / ".tnk_dbkey", "");
  Program program(home_, true);
  expect_stop_dialog(program, "数据库密钥文件为空：" + (data_dir() / ".tnk_dbkey").string(),
                     "start-failure-empty-key");
  EXPECT_FALSE(fs::exists(data_dir() / "tarnwick.db"));
}

}  // namespace
