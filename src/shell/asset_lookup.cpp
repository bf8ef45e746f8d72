/*
 * Resolves a page request path to an embedded file and its media type, falling back to the index
 * page.
 */
#include "shell/asset_lookup.hpp"

#include <array>
#include <utility>

namespace tarnwick {

std::optional<ServedFile> serve_asset(const AssetTable& assets, std::string_view path) {
  if (path.starts_with('/')) path.remove_prefix(1);
  const std::string key = "/" + std::string(path.empty() ? "index.html" : path);
  // For "settings" the keys tried are "/settings", "/settings.html", "/settings/index.html" and
  // "/index.html". The type comes from the key found, so the fallback is served as text/html.
  for (const std::string& candidate :
       {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto bytes = assets.get(candidate)) {
      return ServedFile{std::move(*bytes), content_type_for(candidate)};
    }
  }
  return std::nullopt;
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> TYPES = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
  }};
  for (const auto& [extension, type] : TYPES) {
    if (key.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace tarnwick
