/*
 * Cleansing goes through OpenSSL's cleanse; bytes_of copies the text, while text_of only views
 * bytes that must outlive it.
 */
#include "base/bytes.hpp"

#include <openssl/crypto.h>

namespace tarnwick {

void cleanse(void* data, std::size_t size) { OPENSSL_cleanse(data, size); }

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string_view text_of(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tarnwick
