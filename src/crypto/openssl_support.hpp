#pragma once

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

// OpenSSL objects that free themselves.
template <auto Free>
struct OpensslFree {
  template <class T>
  void operator()(T* object) const {
    Free(object);
  }
};
using KdfHandle = std::unique_ptr<EVP_KDF, OpensslFree<EVP_KDF_free>>;
using KdfContext = std::unique_ptr<EVP_KDF_CTX, OpensslFree<EVP_KDF_CTX_free>>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, OpensslFree<EVP_CIPHER_CTX_free>>;

// OpenSSL's description of its oldest queued error, or "unknown error"; empties the
// thread's error queue so no stale error is blamed on a later call.
std::string take_openssl_error();

// For operations that cannot fail short of a broken library: stops the program
// with the step and OpenSSL's description instead of answering a wrong value.
void require_openssl(int ok, std::string_view step);

}  // namespace tarnwick
