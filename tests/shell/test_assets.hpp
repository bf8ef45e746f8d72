/*
 * Lets a test build an AssetTable over files of its own: the constructor Brotli-compresses each
 * map value and keeps the keys, streams and entries as members, and table() wraps those entries.
 */
#pragma once

#include <brotli/encode.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "shell/asset_table.hpp"

// An asset table over files given by the test, each stored as a Brotli stream.
class TestAssets {
 public:
  explicit TestAssets(const std::map<std::string, std::string>& files) {
    for (const auto& [key, bytes] : files) {
      keys_.push_back(key);
      // The bound from BrotliEncoderMaxCompressedSize plus 16 spare bytes; size goes in as the
      // room available and comes back as the bytes written, which the resize keeps.
      std::vector<unsigned char> stream(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
      size_t size = stream.size();
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                            bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                            stream.data());
      stream.resize(size);
      streams_.push_back(std::move(stream));
    }
    // Entries are made only after both vectors are complete, so no later push_back reallocates
    // keys_ or streams_ after an entry was made from them.
    for (size_t i = 0; i < keys_.size(); ++i) entries_.push_back({keys_[i], streams_[i]});
  }

  tarnwick::AssetTable table() const { return tarnwick::AssetTable(entries_, {}); }

 private:
  std::vector<std::string> keys_;
  std::vector<std::vector<unsigned char>> streams_;
  std::vector<tarnwick::EmbeddedAsset> entries_;
};
