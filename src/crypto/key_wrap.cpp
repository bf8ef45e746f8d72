/*
 * Seals and opens key blobs with AES-256-GCM through OpenSSL's EVP calls: wrap_key fills a buffer
 * sized in advance with the nonce, the ciphertext and the tag in place, and unwrap_key splits a
 * blob at the same offsets and verifies the tag when decryption finishes.
 */
#include "crypto/key_wrap.hpp"

#include <climits>

#include "crypto/constants.hpp"
#include "crypto/openssl_support.hpp"
#include "crypto/random.hpp"

namespace tarnwick {
namespace {

constexpr const char* UNWRAP_FAILED = "Key unwrap failed: wrong password or corrupted blob";

Status check_aes256_key(const Bytes& key) {
  // Only exactly KEY_LEN bytes pass, since the cipher reads 32 bytes from the key pointer whatever
  // the key's size.
  if (key.size() != KEY_LEN) return fail("AES-256 init failed: Invalid Length");
  return {};
}

CipherContext new_cipher_context() {
  CipherContext ctx(EVP_CIPHER_CTX_new());
  require_openssl(ctx != nullptr, "EVP_CIPHER_CTX_new");
  return ctx;
}

Status encrypt(EVP_CIPHER_CTX* ctx, const Bytes& plaintext, const Bytes& key, Bytes& blob) {
  // OpenSSL takes lengths as int, so longer plaintext is refused before the cast.
  if (plaintext.size() > INT_MAX) return fail("Key wrap failed: plaintext too long");
  std::uint8_t* nonce = blob.data();
  std::uint8_t* ciphertext = nonce + NONCE_LEN;
  // For a 32-byte master key the nonce is bytes 0 to 11, the ciphertext 12 to 43 and the tag 44 to
  // 59, 60 bytes in all.
  std::uint8_t* tag = ciphertext + plaintext.size();
  int written = 0;
  // GCM's default nonce length is the 12 bytes of a key blob.
  if (EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(ctx, ciphertext, &written, plaintext.data(),
                        static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx, ciphertext + written, &written) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TAG_LEN, tag) != 1) {
    return fail("Key wrap failed: " + take_openssl_error());
  }
  return {};
}

}  // namespace

Result<Bytes> wrap_key(const Bytes& plaintext, const Bytes& key) {
  TRY(check_aes256_key(key));
  // A fresh random nonce on each call means wrapping the same key twice gives different blobs.
  Bytes blob = random_bytes(NONCE_LEN);
  // resize keeps the nonce and zero-fills the room for the ciphertext and tag, which encrypt then
  // overwrites.
  blob.resize(NONCE_LEN + plaintext.size() + TAG_LEN);
  TRY(encrypt(new_cipher_context().get(), plaintext, key, blob));
  return blob;
}

Result<Bytes> unwrap_key(const Bytes& blob, const Bytes& key) {
  // A blob shorter than a nonce gets its own text, and this check comes before the key check.
  if (blob.size() < NONCE_LEN) return fail("Invalid key blob: too short");
  TRY(check_aes256_key(key));
  // A blob of 12 to 27 bytes cannot hold a tag, so it answers the same as a wrong key.
  if (blob.size() < NONCE_LEN + TAG_LEN || blob.size() > INT_MAX) return fail(UNWRAP_FAILED);

  const std::uint8_t* nonce = blob.data();
  const std::uint8_t* ciphertext = nonce + NONCE_LEN;
  const std::size_t ciphertext_len = blob.size() - NONCE_LEN - TAG_LEN;
  // OpenSSL takes the expected tag through a non-const pointer but only reads it.
  auto* tag = const_cast<std::uint8_t*>(ciphertext + ciphertext_len);

  // GCM keeps lengths equal, so the plaintext is as long as the ciphertext; a 28-byte blob gives
  // an empty plaintext.
  Bytes plaintext(ciphertext_len);
  CipherContext ctx = new_cipher_context();
  int written = 0;
  // The expected tag has to be set before DecryptFinal, which fails on a mismatch.
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_DecryptUpdate(ctx.get(), plaintext.data(), &written, ciphertext,
                        static_cast<int>(ciphertext_len)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_LEN, tag) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), plaintext.data() + written, &written) != 1) {
    // The queued OpenSSL error is drained unused so that it is not blamed on a later call.
    take_openssl_error();
    return fail(UNWRAP_FAILED);
  }
  return plaintext;
}

}  // namespace tarnwick
