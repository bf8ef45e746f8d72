#pragma once

// What a window's pixels show: colours near each other, regions of one colour and how
// far text stands from its ground.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "program_run.hpp"

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  const Rgb& at(int x, int y) const { return pixels[y * width + x]; }
  bool operator==(const Image&) const = default;
};

struct Box {
  int x, y, w, h;
  long count = 0;  // pixels of the region inside its bounding box
  int centre_x() const { return x + w / 2; }
  int centre_y() const { return y + h / 2; }
  int bottom() const { return y + h; }
};

inline bool near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// Near-white, as the light GTK theme draws its controls.
inline bool light(const Rgb& p) { return std::min({p.r, p.g, p.b}) >= 200; }

// Connected regions (4-neighbours) of the pixels that match, right of x_from, ordered
// from the top and then from the left.
inline std::vector<Box> regions(const Image& image, const std::function<bool(const Rgb&)>& match,
                                int x_from) {
  std::vector<char> seen(image.pixels.size(), 0);
  std::vector<Box> found;
  std::vector<int> stack;
  for (int start = 0; start < int(image.pixels.size()); ++start) {
    if (seen[start] || start % image.width < x_from || !match(image.pixels[start])) continue;
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    long count = 0;
    seen[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      const int x = i % image.width, y = i / image.width;
      ++count;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& [nx, ny] : next) {
        if (nx < x_from || ny < 0 || nx >= image.width || ny >= image.height) continue;
        const int j = ny * image.width + nx;
        if (!seen[j] && match(image.pixels[j])) {
          seen[j] = 1;
          stack.push_back(j);
        }
      }
    }
    found.push_back({x0, y0, x1 - x0 + 1, y1 - y0 + 1, count});
  }
  std::sort(found.begin(), found.end(),
            [](const Box& a, const Box& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return found;
}

// How many pixels inside the box are near the colour.
inline long pixels_near(const Image& image, const Box& box, const Rgb& colour, int tolerance) {
  long count = 0;
  for (int y = box.y; y < box.bottom(); ++y)
    for (int x = box.x; x < box.x + box.w; ++x) count += near(image.at(x, y), colour, tolerance);
  return count;
}

inline double luminance(const Rgb& p) {
  const auto channel = [](int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(p.r) + 0.7152 * channel(p.g) + 0.0722 * channel(p.b);
}

inline double contrast(const Rgb& a, const Rgb& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline void save_png(const Image& image, const std::string& name) {
  save_png(image.pixels, image.width, image.height, ARTIFACTS / (name + ".png"));
}
