#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/asset_table.hpp"

namespace tarnwick {

struct ServedFile {
  std::string bytes;
  std::string_view content_type;
};

// The file for a request path of the page ("js/app.js", "/js/app.js" or ""): the key
// itself, then the key with ".html", then with "/index.html", then "index.html".
std::optional<ServedFile> serve_asset(const AssetTable& assets, std::string_view path);

// The media type by the key's file name extension.
std::string_view content_type_for(std::string_view key);

}  // namespace tarnwick
