// The real program in a real window on a virtual X server, with its data, configuration
// and cache folders in a temporary home.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "program_run.hpp"
#include "shell/embedded.hpp"
#include "support/child_process.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool near(const Rgb& pixel, const Rgb& colour) {
  return std::abs(pixel.r - colour.r) < 12 && std::abs(pixel.g - colour.g) < 12 &&
         std::abs(pixel.b - colour.b) < 12;
}

class ProgramRun : public ::testing::Test {
 protected:
  fs::path data_home() const { return home_.path() / "data"; }
  fs::path data_dir() const { return data_home() / "com.pellorin.tarnwick"; }

  TempDir home_;
};

// A first run has no password yet: the page's start-up asks through hostBridge, learns
// so, and shows its first-run screen, whose amber badge stands at this point. Without the
// bridge the sample dashboard would show instead, and a lost answer would leave the loading
// screen, both with the page background here.
const Rgb FIRST_RUN_BADGE = {0xF5, 0x9E, 0x0B};
constexpr int PROBE_X = 700;
constexpr int PROBE_Y = 133;

TEST_F(ProgramRun, OpensItsWindowAnswersThePageAndEndsWhenTheWindowCloses) {
  Program program(home_, true);
  X11Connection x(virtual_display().name());
  ASSERT_TRUE(x.connected());
  std::optional<Window> window;
  ASSERT_TRUE(wait_until([&] { return (window = x.find_window("Tarnwick")) || !program.running(); },
                         HANG_GUARD));
  ASSERT_TRUE(window.has_value()) << program.standard_error();

  EXPECT_EQ(x.size(*window), std::make_pair(WIDTH, HEIGHT));
  const XSizeHints hints = x.size_hints(*window);
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 900);
  EXPECT_EQ(hints.min_height, 600);
  EXPECT_FALSE(hints.flags & PMaxSize) << "no maximum size";

  const auto icon = x.icon_property(*window);
  ASSERT_EQ(icon.size(), 2u + 16 * 16);
  EXPECT_EQ(icon[0], 16u);
  EXPECT_EQ(icon[1], 16u);
  const auto rgba = tarnwick::embedded_window_icon();
  for (size_t i = 0; i < 16 * 16; ++i) {
    const std::uint32_t argb = std::uint32_t(rgba[i * 4 + 3]) << 24 |
                               std::uint32_t(rgba[i * 4]) << 16 |
                               std::uint32_t(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    ASSERT_EQ(icon[2 + i], argb) << "pixel " << i;
  }

  std::vector<Rgb> pixels;
  const auto probe = [&] { return pixels.at(PROBE_Y * WIDTH + PROBE_X); };
  wait_until(
      [&] {
        pixels = x.capture(*window, WIDTH, HEIGHT);
        return !pixels.empty() && near(probe(), FIRST_RUN_BADGE);
      },
      HANG_GUARD);
  ASSERT_FALSE(pixels.empty());
  save_png(pixels, WIDTH, HEIGHT, ARTIFACTS / "tarnwick-window.png");
  EXPECT_TRUE(near(probe(), FIRST_RUN_BADGE))
      << "the page's call was not answered; see the screenshot in " << ARTIFACTS;

  x.request_close(*window);
  EXPECT_EQ(program.exit_status(HANG_GUARD), 0);
  EXPECT_EQ(program.standard_error(), "");

  // A first run keeps its books in memory: no database file, and nothing outside the data
  // directory.
  EXPECT_FALSE(fs::exists(data_dir() / "tarnwick.db"));
  EXPECT_TRUE(fs::is_directory(data_dir() / "webview"));
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(data_home()))
    entries.push_back(entry.path().filename());
  EXPECT_EQ(entries, std::vector<std::string>{"com.pellorin.tarnwick"});
}

TEST_F(ProgramRun, WithoutADisplayTheBuildFailureStopsTheStart) {
  Program program(home_, false);
  EXPECT_EQ(program.exit_status(HANG_GUARD), 1);
  EXPECT_EQ(program.standard_error(), "启动 Tarnwick 时出错: cannot open the display\n");
}

}  // namespace
