/*
 * Seals data under the user's protection key and opens it again, with a version byte in front; the
 * public pair puts the Windows call names before any error.
 */
#include "crypto/dpapi.hpp"

#include <string>

#include "crypto/key_wrap.hpp"
#include "crypto/protection_key.hpp"

namespace tarnwick {
namespace {

// unprotect refuses any blob whose first byte differs, so a changed layout needs a new value here.
constexpr std::uint8_t BLOB_VERSION = 1;

Result<Bytes> protect(const Bytes& data) {
  Bytes key = TRY(load_or_create_protection_key());
  Bytes wrapped = TRY(wrap_key(data, key));
  Bytes blob{BLOB_VERSION};
  blob.insert(blob.end(), wrapped.begin(), wrapped.end());
  return blob;
}

Result<Bytes> unprotect(const Bytes& blob) {
  // An empty blob has no version byte to read, so it is refused before indexing.
  if (blob.empty()) return fail("the protected data is empty");
  if (blob[0] != BLOB_VERSION) {
    return fail("unknown protected data version " + std::to_string(blob[0]));
  }
  Bytes key = TRY(load_protection_key());
  // The version byte is stripped before unwrapping, and any unwrap failure becomes one text,
  // whether the key is wrong or the bytes are damaged.
  auto data = unwrap_key(Bytes(blob.begin() + 1, blob.end()), key);
  if (!data) return fail("authentication failed");
  return data;
}

}  // namespace

Result<Bytes> dpapi_protect(const Bytes& data) {
  auto blob = protect(data);
  if (!blob) return fail("CryptProtectData 失败: " + blob.error());
  return blob;
}

Result<Bytes> dpapi_unprotect(const Bytes& blob) {
  auto data = unprotect(blob);
  if (!data) return fail("CryptUnprotectData 失败: " + data.error());
  return data;
}

}  // namespace tarnwick
