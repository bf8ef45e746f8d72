/*
 * Checks hex encoding and SHA-256 against fixed answers. to_hex writes two lower-case digits per
 * byte and an empty string for no bytes; append_hex adds to existing text. sha256_hex hashes text
 * directly, empty and multi-byte UTF-8 alike.
 */
#include "crypto/digest.hpp"

#include <gtest/gtest.h>

#include "crypto/hex.hpp"
#include "test_bytes.hpp"

namespace tarnwick {
namespace {

TEST(ToHex, WritesTwoLowerCaseDigitsPerByte) {
  EXPECT_EQ(to_hex(from_hex("000fff")), "000fff");
  EXPECT_EQ(to_hex(Bytes{0xAB, 0x01, 0x90}), "ab0190");
  EXPECT_EQ(to_hex({}), "");

  std::string text = "key:";
  append_hex(Bytes{0x0a, 0xf0}, text);
  EXPECT_EQ(text, "key:0af0");
}

// Expected digests from Python's hashlib.sha256.
TEST(Sha256, MatchesKnownDigests) {
  EXPECT_EQ(to_hex(sha256(bytes_of("abc"))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("答案"), "ce820ae814b908c7c0375effdae125d371585b0304439b8bfb8c4d748da3496e");
}

// The database key text is the hex of the master key's SHA-256, so 32 digest bytes give 64 digits.
// Hashing a copy gives the same text, so the result depends only on the bytes.
TEST(DatabaseKeyText, Is64LowerCaseDigitsAndTheSameForTheSameMasterKey) {
  const Bytes master_key = counting_bytes(32);
  std::string text = to_hex(sha256(master_key));
  EXPECT_EQ(text.size(), 64u);
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(to_hex(sha256(Bytes(master_key))), text);
}

}  // namespace
}  // namespace tarnwick
