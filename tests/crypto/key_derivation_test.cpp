/*
 * Checks derive_key against fixed answers for a PBKDF2-HMAC-SHA512 derivation cut to KEY_LEN
 * bytes. It also checks derive_recovery_key, whose salt is the SHA-256 of RECOVERY_SALT_STRING
 * rather than a stored value. Each parameter case prints as its name, through PrintTo and the
 * naming lambda, so a failure names the case instead of dumping bytes.
 */
#include "crypto/key_derivation.hpp"

#include <gtest/gtest.h>

#include "crypto/constants.hpp"
#include "crypto/digest.hpp"
#include "crypto/hex.hpp"
#include "test_bytes.hpp"

namespace tarnwick {
namespace {

// Expected keys computed with Python's hashlib.pbkdf2_hmac('sha512', secret, salt, 600000, 32).
struct DerivationCase {
  const char* name;
  Bytes secret;
  Bytes salt;
  const char* key_hex;
};

void PrintTo(const DerivationCase& c, std::ostream* os) { *os << c.name; }

// One fixed 16-byte salt shared by three cases, so those cases differ only in their secret.
const Bytes DATE_SALT = from_hex("00112233445566778899aabbccddeeff");

class DeriveKey : public testing::TestWithParam<DerivationCase> {};

TEST_P(DeriveKey, MatchesPythonHashlib) {
  const auto& c = GetParam();
  Bytes key = derive_key(c.secret, c.salt);
  // The length is checked on its own, so a wrong size is reported as such rather than as a hex
  // mismatch.
  EXPECT_EQ(key.size(), KEY_LEN);
  EXPECT_EQ(to_hex(key), c.key_hex);
}

INSTANTIATE_TEST_SUITE_P(
    KnownAnswers, DeriveKey,
    testing::Values(
        DerivationCase{"DatePassword", bytes_of("20000101"), DATE_SALT,
                       "bc506363cff78faa7dfff2b3758ff8d071e07051f33a75671e230040c0225c4a"},
        DerivationCase{"Utf8Password", bytes_of("密码19991231"), DATE_SALT,
                       "9830c86e115839b9145c92680da495b70e5d82de492541893d4bbbe64ea9b183"},
        DerivationCase{"EmptySecret",
                       {},
                       DATE_SALT,
                       "663f56ef2ba740b2ee1ad9a6bf804a79039cb052a4dc2eb89c7acb0bc97a06b8"},
        DerivationCase{"EmptySalt",
                       bytes_of("20000101"),
                       {},
                       "dfd34d6630a1f6094e730fab6cc03e4258fc7c3b1bbe18aa61a559975d8019d9"},
        // Over the 128-byte block of SHA-512, so HMAC hashes the secret first.
        DerivationCase{"SecretOf129Bytes", counting_bytes(129), bytes_of("tarnwick-salt"),
                       "3eb33a605fd738a7e5ce4b7ece5a157172a516a446979737968ea79731926ab1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two secrets of 64 and 129 bytes must derive the same key under the same salt. The longer one
// exceeds the SHA-512 block, so HMAC reduces it to its digest before use.
TEST(DeriveKeyLongSecret, EqualsItsSha512DigestUsedAsTheSecret) {
  const Bytes digest = from_hex(
      "1d9da57fbbdab09afb3506ab2d223d06109d65c1c8ad197f50138f714bc4c3f2"
      "fe5787922639c680acad1c651f955990425954ce2cba0c5cc83f2667d878eb0f");
  EXPECT_EQ(derive_key(digest, bytes_of("tarnwick-salt")),
            derive_key(counting_bytes(129), bytes_of("tarnwick-salt")));
}

// The salt text's digest is pinned first, so a change to RECOVERY_SALT_STRING fails here before
// the derived key is compared.
TEST(DeriveRecoveryKey, SaltsWithTheDigestOfTheRecoverySaltString) {
  // hashlib.pbkdf2_hmac('sha512', answer, sha256(b'ledger-keyring-restore-pepper-q7x'), ...)
  EXPECT_EQ(to_hex(sha256(bytes_of(RECOVERY_SALT_STRING))),
            "8e1070074373514d3a9ebf0f25bcdcb81049cbce6fe2fe768086f66a44faa837");
  EXPECT_EQ(to_hex(derive_recovery_key(bytes_of("我的第一只猫"))),
            "173351f61e7bf8e0f671a1cb0e9f2d806cfa24470e627876a9a4234242d4d026");
}

}  // namespace
}  // namespace tarnwick
