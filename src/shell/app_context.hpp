#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "shell/asset_table.hpp"
#include "shell/embedded.hpp"

namespace tarnwick {

// The display name: the window's title and the title of the program's dialogs.
inline constexpr std::string_view PRODUCT_NAME = "Tarnwick";

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build_metadata;
};

// Sizes are logical pixels; the display's scale factor applies on top.
struct WindowSettings {
  std::string label;
  std::string url;  // a path inside the asset table
  std::string title;
  double width = 0;
  double height = 0;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;  // none: the system places the window
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool decorated = true;
};

struct DevServerAddress {
  std::string host;
  int port = 0;
  std::string path;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowSettings> windows;
  std::optional<std::string> security_policy;
  bool global_bridge = false;
  // Only a development build would load the page from here; this program never does.
  DevServerAddress dev_server;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// What the window's page may call: every command of the program without a check, and
// of the shell's and its plug-ins' commands only those granted here.
struct CommandAuthority {
  std::vector<std::string> granted_shell_commands;
};

// Everything the shell needs at start, fixed when the program is built.
struct AppContext {
  AppConfig config;
  PackageInfo package;
  std::span<const std::uint8_t, WINDOW_ICON_BYTES> default_window_icon;
  CommandAuthority authority;
  AssetTable assets;
};

Result<AppContext> build_app_context(AssetTable assets);
// The body of the context thread: builds the context into the slot.
void create_app_context(std::optional<Result<AppContext>>& slot, AssetTable assets);

}  // namespace tarnwick
