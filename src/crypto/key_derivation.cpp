/*
 * Derives 32-byte keys through OpenSSL's fetched PBKDF2 implementation, driven by a parameter
 * array; the recovery key uses the same derivation with a fixed salt hashed from a constant.
 */
#include "crypto/key_derivation.hpp"

#include <openssl/core_names.h>
#include <openssl/params.h>

#include <cstdint>

#include "crypto/constants.hpp"
#include "crypto/digest.hpp"
#include "crypto/openssl_support.hpp"

namespace tarnwick {
namespace {

// OSSL_PARAM takes a non-const pointer, but the KDF only reads the secret and the salt.
OSSL_PARAM octet_param(const char* name, const Bytes& bytes) {
  return OSSL_PARAM_construct_octet_string(name, const_cast<std::uint8_t*>(bytes.data()),
                                           bytes.size());
}

}  // namespace

Bytes derive_key(const Bytes& secret, const Bytes& salt) {
  KdfHandle kdf(EVP_KDF_fetch(nullptr, "PBKDF2", nullptr));
  require_openssl(kdf != nullptr, "PBKDF2");
  KdfContext ctx(EVP_KDF_CTX_new(kdf.get()));
  require_openssl(ctx != nullptr, "PBKDF2");

  // The digest name is kept in a mutable array because the utf8 parameter takes char*; a size of 0
  // lets OpenSSL measure the string.
  char digest[] = "SHA512";
  // A 64-bit variable matches the type that construct_uint64 reads.
  std::uint64_t iterations = PBKDF2_ITERATIONS;
  // Mode 1 is plain RFC 8018: the SP 800-132 minimums would refuse an empty salt or secret.
  int pkcs5_mode = 1;
  const OSSL_PARAM params[] = {
      octet_param(OSSL_KDF_PARAM_PASSWORD, secret),
      octet_param(OSSL_KDF_PARAM_SALT, salt),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &iterations),
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5_mode),
      OSSL_PARAM_construct_end(),
  };
  Bytes key(KEY_LEN);
  require_openssl(EVP_KDF_derive(ctx.get(), key.data(), key.size(), params), "PBKDF2");
  return key;
}

Bytes derive_recovery_key(const Bytes& answer) {
  // The salt is the same 32-byte digest on every call, so the same answer always yields the same
  // recovery key.
  return derive_key(answer, sha256(bytes_of(RECOVERY_SALT_STRING)));
}

}  // namespace tarnwick
