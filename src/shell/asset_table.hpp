#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// One file of the page as the build step stores it: its path with a leading "/" and
// its bytes as one Brotli stream.
struct EmbeddedAsset {
  std::string_view key;
  std::span<const unsigned char> data;
};

// The page's files compiled into the program, sorted by key, with the policy source
// expressions of its scripts.
class AssetTable {
 public:
  AssetTable(std::span<const EmbeddedAsset> assets, std::span<const std::string_view> script_hashes)
      : assets_(assets), script_hashes_(script_hashes) {}

  // The file's plain bytes, or nothing when no entry has exactly this key.
  std::optional<std::string> get(std::string_view key) const;
  std::span<const EmbeddedAsset> assets() const { return assets_; }
  std::span<const std::string_view> script_hashes() const { return script_hashes_; }

 private:
  std::span<const EmbeddedAsset> assets_;
  std::span<const std::string_view> script_hashes_;
};

}  // namespace tarnwick
