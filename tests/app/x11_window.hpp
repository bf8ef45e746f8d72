#pragma once

// What a window manager or a user sees of another program's window, through Xlib.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A window may close between the listing of the windows and a question about it (a
// dialog that its answer closes): the question then fails and answers nothing. Xlib's
// own handler would end the test for it; every other error still goes there.
inline XErrorHandler xlib_error_handler = nullptr;

inline int skip_closed_windows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return xlib_error_handler(display, error);
}

class X11Connection {
 public:
  explicit X11Connection(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (xlib_error_handler == nullptr) xlib_error_handler = XSetErrorHandler(skip_closed_windows);
  }
  ~X11Connection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  bool connected() const { return display_ != nullptr; }

  Window root() const { return DefaultRootWindow(display_); }

  // A top-level window with this title, if one is mapped.
  std::optional<Window> find_window(const std::string& title) {
    for (Window window : viewable_top_levels())
      if (this->title(window) == title) return window;
    return std::nullopt;
  }

  // A mapped top-level window that declares itself a dialog of this one.
  std::optional<Window> find_transient_for(Window parent) {
    for (Window window : viewable_top_levels()) {
      Window owner = 0;
      if (XGetTransientForHint(display_, window, &owner) && owner == parent) return window;
    }
    return std::nullopt;
  }

  std::string title(Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display_, window, &name) && name != nullptr) text = name;
    if (name != nullptr) XFree(name);
    return text;
  }

  // Whether the window asks to be kept in a state such as "_NET_WM_STATE_MODAL".
  bool has_state(Window window, const std::string& state) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      const Atom wanted = XInternAtom(display_, state.c_str(), False);
      found = std::find(atoms, atoms + items, wanted) != atoms + items;
      XFree(data);
    }
    return found;
  }

  std::pair<int, int> size(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return {attributes.width, attributes.height};
  }

  XSizeHints size_hints(Window window) {
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(display_, window, &hints, &supplied);
    return hints;
  }

  // The _NET_WM_ICON property: width, height, then ARGB pixels, for each icon given.
  std::vector<std::uint32_t> icon_property(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<std::uint32_t> values;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_ICON", False), 0,
                           1 << 20, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
      values.assign(longs, longs + items);
      XFree(data);
    }
    return values;
  }

  // The window's pixels, row by row from the top.
  std::vector<Rgb> capture(Window window, int width, int height) {
    std::vector<Rgb> pixels;
    XImage* image = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        pixels.push_back({int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // What a window manager sends when the user clicks the close button.
  void request_close(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

 private:
  std::vector<Window> viewable_top_levels() {
    Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display_, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found.push_back(children[i]);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  Display* display_;
};
