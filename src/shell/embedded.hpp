#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/asset_table.hpp"

namespace tarnwick {

// A 16 x 16 image of 8-bit RGBA pixels, rows from the top.
inline constexpr std::size_t WINDOW_ICON_BYTES = 16 * 16 * 4;

// Both made by the build step (tools/embed_assets.cpp) from dist/ and icons/icon.ico.
AssetTable embedded_asset_table();
std::span<const std::uint8_t, WINDOW_ICON_BYTES> embedded_window_icon();

}  // namespace tarnwick
