/*
 * Assembles the start-up context for the shell: configuration with one main window, package data,
 * the embedded window icon, an empty command authority and the given asset table. The server
 * address and version constants are parsed on every call, so a malformed one makes
 * build_app_context return that failure instead of a context.
 */
#include "shell/app_context.hpp"

#include <glib.h>

#include <charconv>

#include "base/identity.hpp"

namespace tarnwick {
namespace {

constexpr std::string_view VERSION = "1.0.2";
constexpr std::string_view DEV_SERVER = "http://localhost:5173/";

// Needs a host and an explicit port. GLib reports a missing port as -1, so an address without one
// fails. Host and path are copied into the result before the URI is released.
Result<DevServerAddress> parse_dev_server(std::string_view text) {
  GUri* uri = g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr || g_uri_get_host(uri) == nullptr || g_uri_get_port(uri) <= 0) {
    if (uri != nullptr) g_uri_unref(uri);
    return fail("invalid development server address " + std::string(text));
  }
  DevServerAddress address{g_uri_get_host(uri), g_uri_get_port(uri), g_uri_get_path(uri)};
  g_uri_unref(uri);
  return address;
}

// A number of the version core: digits only, no leading zero.
Result<std::uint64_t> parse_version_number(std::string_view part, std::string_view text) {
  std::uint64_t value = 0;
  // from_chars takes no sign, stops at the first non-digit and reports out of range above 2^64 -
  // 1. For example, "01" fails on its leading zero, while "0" gives 0.
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.empty() || error != std::errc() || end != part.data() + part.size() ||
      (part.size() > 1 && part.front() == '0')) {
    return fail("invalid semantic version " + std::string(text));
  }
  return value;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  std::string_view rest = text;
  // Build metadata is split off first, so a hyphen inside it is never taken as the start of a
  // pre-release. For example, "2.10.3-rc.1+b-5" gives build "b-5", pre-release "rc.1" and core
  // "2.10.3".
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    version.build_metadata = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
  }
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    version.pre_release = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
  }
  const auto first_dot = rest.find('.');
  // With no first dot, the search starts at the end and finds nothing, so a core with fewer than
  // two dots fails here. Any extra dots end up in the patch part and fail its digit check.
  const auto second_dot =
      rest.find('.', first_dot == std::string_view::npos ? rest.size() : first_dot + 1);
  if (second_dot == std::string_view::npos)
    return fail("invalid semantic version " + std::string(text));
  version.major = TRY(parse_version_number(rest.substr(0, first_dot), text));
  version.minor =
      TRY(parse_version_number(rest.substr(first_dot + 1, second_dot - first_dot - 1), text));
  version.patch = TRY(parse_version_number(rest.substr(second_dot + 1), text));
  return version;
}

WindowSettings main_window() {
  WindowSettings window;
  window.label = "main";
  window.url = "index.html";
  window.title = std::string(PRODUCT_NAME);
  window.width = 1200;
  window.height = 800;
  window.min_width = 900;
  window.min_height = 600;
  return window;
}

}  // namespace

Result<AppContext> build_app_context(AssetTable assets) {
  AppConfig config{
      .product_name = std::string(PRODUCT_NAME),
      .version = std::string(VERSION),
      .identifier = std::string(BUNDLE_IDENTIFIER),
      .windows = {main_window()},
      .security_policy = std::nullopt,
      .global_bridge = true,
      .dev_server = TRY(parse_dev_server(DEV_SERVER)),
      .frontend_dist = "../dist",
      .bundle_icons = {"assets/logo/AppIcon-1024.png", "assets/logo/app-icon.svg",
                       "icons/icon.ico"},
  };
  PackageInfo package{
      .name = std::string(PRODUCT_NAME),
      .version = TRY(parse_semantic_version(VERSION)),
      .authors = "",
      .description = "",
      .package_name = "tarnwick-windows",
  };
  return AppContext{std::move(config), std::move(package), embedded_window_icon(),
                    CommandAuthority{}, assets};
}

void create_app_context(std::optional<Result<AppContext>>& slot, AssetTable assets) {
  slot = build_app_context(assets);
}

}  // namespace tarnwick
