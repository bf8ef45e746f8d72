#include "shell/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace tarnwick {
namespace {

// The streams were made by the build step, so a stream that does not decode is a
// broken build; it serves as a missing file rather than as half a file.
std::optional<std::string> decompress(std::span<const unsigned char> stream) {
  BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::string plain;
  std::array<uint8_t, 16384> chunk{};
  size_t available_in = stream.size();
  const uint8_t* next_in = stream.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = chunk.size();
    uint8_t* next_out = chunk.data();
    result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    plain.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
  }
  BrotliDecoderDestroyInstance(decoder);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return plain;
}

}  // namespace

std::optional<std::string> AssetTable::get(std::string_view key) const {
  const auto found = std::ranges::lower_bound(assets_, key, {}, &EmbeddedAsset::key);
  if (found == assets_.end() || found->key != key) return std::nullopt;
  return decompress(found->data);
}

}  // namespace tarnwick
