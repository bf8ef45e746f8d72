/*
 * Hashes through OpenSSL's one-shot EVP_Digest; a failed call stops the program rather than
 * returning a digest.
 */
#include "crypto/digest.hpp"

#include <openssl/evp.h>

#include "crypto/hex.hpp"
#include "crypto/openssl_support.hpp"

namespace tarnwick {

Bytes sha256(const Bytes& data) {
  // SHA-256 always writes exactly 32 bytes, so the buffer is sized before the call.
  Bytes digest(32);
  require_openssl(
      EVP_Digest(data.data(), data.size(), digest.data(), nullptr, EVP_sha256(), nullptr),
      "SHA-256");
  return digest;
}

std::string sha256_hex(std::string_view text) { return to_hex(sha256(bytes_of(text))); }

}  // namespace tarnwick
