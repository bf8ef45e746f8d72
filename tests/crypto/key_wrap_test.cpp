/*
 * Checks wrap_key and unwrap_key, which seal a key with AES-256-GCM under a 32-byte wrapping key.
 * The blob is laid out as a 12-byte nonce, then the ciphertext, then a 16-byte tag. Known vectors
 * pin this layout by feeding their nonce through a FixedRandomSource. Other tests pin the 60-byte
 * blob of a 32-byte key, a new nonce per call, and the exact error texts. Unwrapping gives one
 * text for every authentication failure, so a wrong key cannot be told from a damaged blob.
 */
#include "crypto/key_wrap.hpp"

#include <gtest/gtest.h>

#include "crypto/constants.hpp"
#include "crypto/hex.hpp"
#include "crypto/random.hpp"
#include "random_sources.hpp"
#include "test_bytes.hpp"

namespace tarnwick {
namespace {

constexpr const char* UNWRAP_FAILED = "Key unwrap failed: wrong password or corrupted blob";
constexpr const char* BAD_KEY_LENGTH = "AES-256 init failed: Invalid Length";

// A master key to wrap, the key that wraps it, and a different 32-byte key that must fail to open
// it.
const Bytes MASTER_KEY =
    from_hex("6b2f0c1d8e9a7b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f7081920a1b");
const Bytes WRAPPING_KEY =
    from_hex("00112233445566778899aabbccddeeff102132435465768798a9babbdcddeeff");
const Bytes OTHER_KEY =
    from_hex("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");

// AES-256 test cases 13 to 15 of McGrew and Viega's GCM paper, no associated data.
struct GcmVector {
  const char* name;
  const char* key;
  const char* nonce;
  const char* plaintext;
  const char* ciphertext_and_tag;
};

void PrintTo(const GcmVector& c, std::ostream* os) { *os << c.name; }

class WrapKeyVector : public testing::TestWithParam<GcmVector> {};

TEST_P(WrapKeyVector, IsNonceThenGcmCiphertextThenTag) {
  const auto& v = GetParam();
  // The source hands out the vector's nonce, so the blob is fixed and can be compared whole. The
  // source is in place only as long as in_place lives.
  FixedRandomSource nonce_source(from_hex(v.nonce));
  ScopedRandomSource in_place(nonce_source);

  auto blob = wrap_key(from_hex(v.plaintext), from_hex(v.key));
  ASSERT_TRUE(blob.has_value()) << blob.error();
  // The blob is the nonce followed by the vector's ciphertext and tag. For the empty plaintext of
  // TestCase13 that is 12 + 0 + 16 = 28 bytes.
  EXPECT_EQ(to_hex(*blob), std::string(v.nonce) + v.ciphertext_and_tag);

  auto opened = unwrap_key(*blob, from_hex(v.key));
  ASSERT_TRUE(opened.has_value()) << opened.error();
  EXPECT_EQ(to_hex(*opened), v.plaintext);
}

INSTANTIATE_TEST_SUITE_P(
    McGrewViega, WrapKeyVector,
    testing::Values(
        GcmVector{"TestCase13", "0000000000000000000000000000000000000000000000000000000000000000",
                  "000000000000000000000000", "", "530f8afbc74536b9a963b4f1c4cb738b"},
        GcmVector{"TestCase14", "0000000000000000000000000000000000000000000000000000000000000000",
                  "000000000000000000000000", "00000000000000000000000000000000",
                  "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
        GcmVector{"TestCase15", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
                  "cafebabefacedbaddecaf888",
                  "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                  "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
                  "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                  "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad"
                  "b094dac5d93471bdec1a502270e3cc6c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrapKey, AMasterKeyBlobIs60BytesWithAFreshNonceEachTime) {
  auto first = wrap_key(MASTER_KEY, WRAPPING_KEY);
  auto second = wrap_key(MASTER_KEY, WRAPPING_KEY);
  ASSERT_TRUE(first.has_value() && second.has_value());
  // 60 = 12 nonce bytes + 32 ciphertext bytes for the 32-byte master key + 16 tag bytes.
  EXPECT_EQ(first->size(), 60u);
  EXPECT_EQ(second->size(), 60u);
  // Two wraps under one key must use different nonces, because repeating a GCM nonce under the
  // same key breaks its secrecy.
  EXPECT_NE(Bytes(first->begin(), first->begin() + NONCE_LEN),
            Bytes(second->begin(), second->begin() + NONCE_LEN));
  EXPECT_EQ(unwrap_key(*first, WRAPPING_KEY), MASTER_KEY);
  EXPECT_EQ(unwrap_key(*second, WRAPPING_KEY), MASTER_KEY);
}

TEST(WrapKey, RefusesAKeyThatIsNot32BytesBeforeDrawingANonce) {
  // Any draw from this source would fail, so getting BAD_KEY_LENGTH back shows the key length is
  // checked before a nonce is drawn.
  FailingRandomSource no_randomness("must not be asked");
  ScopedRandomSource in_place(no_randomness);
  for (std::size_t length : {0u, 16u, 31u, 33u, 64u}) {
    auto blob = wrap_key(MASTER_KEY, counting_bytes(length));
    ASSERT_FALSE(blob.has_value()) << length;
    EXPECT_EQ(blob.error(), BAD_KEY_LENGTH) << length;
  }
}

struct UnwrapCase {
  const char* name;
  Bytes blob;
  Bytes key;
  const char* error;
};

void PrintTo(const UnwrapCase& c, std::ostream* os) { *os << c.name; }

class UnwrapKeyRefuses : public testing::TestWithParam<UnwrapCase> {};

TEST_P(UnwrapKeyRefuses, WithItsText) {
  auto opened = unwrap_key(GetParam().blob, GetParam().key);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), GetParam().error);
}

// The checks run in order. A blob under 12 bytes cannot hold a nonce and is too short. Next, a key
// that is not 32 bytes gives BAD_KEY_LENGTH, even for a 12-byte blob. Only then does
// authentication run, so 12 to 27 bytes, which hold no full tag, still give UNWRAP_FAILED.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, UnwrapKeyRefuses,
    testing::Values(
        UnwrapCase{"EmptyBlob", {}, WRAPPING_KEY, "Invalid key blob: too short"},
        UnwrapCase{"ElevenBytes", counting_bytes(11), WRAPPING_KEY, "Invalid key blob: too short"},
        // The length test comes first, whatever the key.
        UnwrapCase{"ElevenBytesBadKey", counting_bytes(11), counting_bytes(5),
                   "Invalid key blob: too short"},
        UnwrapCase{"TwelveBytes", counting_bytes(12), WRAPPING_KEY, UNWRAP_FAILED},
        UnwrapCase{"TwentySevenBytes", counting_bytes(27), WRAPPING_KEY, UNWRAP_FAILED},
        UnwrapCase{"TwentyEightRandomBytes", counting_bytes(28), WRAPPING_KEY, UNWRAP_FAILED},
        UnwrapCase{"TwelveBytesBadKey", counting_bytes(12), counting_bytes(31), BAD_KEY_LENGTH},
        UnwrapCase{"SixtyBytesBadKey", counting_bytes(60), counting_bytes(33), BAD_KEY_LENGTH}),
    [](const auto& info) { return std::string(info.param.name); });

// Flipping any single byte, or dropping the last one, must never be accepted and must give the
// same text as a wrong key.
TEST(UnwrapKey, AWrongKeyOrAnyAlteredByteGivesTheOneText) {
  const Bytes blob = wrap_key(MASTER_KEY, WRAPPING_KEY).value();

  auto wrong_key = unwrap_key(blob, OTHER_KEY);
  ASSERT_FALSE(wrong_key.has_value());
  EXPECT_EQ(wrong_key.error(), UNWRAP_FAILED);

  // Nonce, ciphertext and tag alike.
  for (std::size_t at = 0; at < blob.size(); ++at) {
    Bytes altered = blob;
    altered[at] ^= 0x01;
    auto opened = unwrap_key(altered, WRAPPING_KEY);
    ASSERT_FALSE(opened.has_value()) << "byte " << at;
    EXPECT_EQ(opened.error(), UNWRAP_FAILED) << "byte " << at;
  }

  // At 59 bytes the blob is still long enough, so dropping a tag byte fails as authentication, not
  // as too short.
  Bytes cut(blob.begin(), blob.end() - 1);
  EXPECT_EQ(unwrap_key(cut, WRAPPING_KEY).error(), UNWRAP_FAILED);
}

}  // namespace
}  // namespace tarnwick
