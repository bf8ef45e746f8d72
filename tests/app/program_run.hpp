#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/hang_guard.hpp"
#include "support/temp_dir.hpp"
#include "support/xvfb.hpp"
#include "x11_window.hpp"

// Where the tests keep what they saw, such as screenshots.
inline const std::filesystem::path ARTIFACTS = TEST_ARTIFACT_DIR;

// The window's size as the program opens it.
inline constexpr int WIDTH = 1200;
inline constexpr int HEIGHT = 800;

// The environment the program runs in under test: a home of its own for its data,
// configuration and cache, and the virtual display when it is to have one.
inline std::vector<std::string> program_environment(const TempDir& home, bool with_display) {
  std::vector<std::string> env = {
      "HOME=" + home.path().string(),
      "XDG_DATA_HOME=" + home.file("data"),
      "XDG_CONFIG_HOME=" + home.file("config"),
      "XDG_CACHE_HOME=" + home.file("cache"),
      "PATH=" + std::string(std::getenv("PATH")),
      // What WebKitGTK needs to run headless as root; the program never sets these.
      "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1",
      "WEBKIT_DISABLE_COMPOSITING_MODE=1",
  };
  if (with_display) env.push_back("DISPLAY=" + virtual_display().name());
  // Under the sanitizer build the program takes the test's options, leak detection off.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// A window's pixels as a PNG file, kept as a test artifact.
inline void save_png(const std::vector<Rgb>& pixels, int width, int height,
                     const std::filesystem::path& path) {
  std::vector<guchar> rgb;
  for (const auto& p : pixels) rgb.insert(rgb.end(), {guchar(p.r), guchar(p.g), guchar(p.b)});
  GdkPixbuf* image = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width,
                                              height, width * 3, nullptr, nullptr);
  std::filesystem::create_directories(path.parent_path());
  gdk_pixbuf_save(image, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(image);
}

// Polls an outside process's progress; the program under test runs on its own clock.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  for (auto waited = 0ms; waited < limit; waited += 50ms) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return done();
}

// The built program over a home of its own, its standard error kept in a file there.
class Program : public ChildProcess {
 public:
  Program(const TempDir& home, bool with_display, const std::string& stderr_name = "stderr")
      : ChildProcess({TARNWICK_PROGRAM}, program_environment(home, with_display), 0,
                     home.file(stderr_name)),
        stderr_path_(home.file(stderr_name)) {}

  std::string standard_error() const { return read_bytes(stderr_path_); }

 private:
  std::string stderr_path_;
};
