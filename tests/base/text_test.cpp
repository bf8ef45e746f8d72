/*
 * Tests the UTF-8 helpers. Validation names how many bytes are invalid and where they start, lossy
 * decoding puts one U+FFFD for each invalid subpart, and trimming removes Unicode white space at
 * the ends only.
 */
#include "base/text.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(Utf8, TellsValidFromInvalidBytes) {
  struct Case {
    std::string bytes;
    const char* error;  // nullptr when valid
  };
  // Two valid leading bytes cut off by an ASCII "x" are an invalid sequence of 2 bytes. The same
  // two bytes at the very end are incomplete instead, from their start index.
  const Case cases[] = {
      {"", nullptr},
      {"ascii", nullptr},
      {"现金", nullptr},
      {"\xF0\x9F\x92\xB0", nullptr},
      {"a\xFF", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {"\xE7\x8E" "x", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"ab\xE7\x8E", "incomplete utf-8 byte sequence from index 2"},
  };
  for (const auto& c : cases) {
    auto error = utf8_error(c.bytes);
    if (c.error == nullptr) {
      EXPECT_FALSE(error.has_value()) << *error;
    } else {
      ASSERT_TRUE(error.has_value()) << c.error;
      EXPECT_EQ(*error, c.error);
    }
  }
}

TEST(Utf8, LossyDecodingReplacesEachInvalidSubpart) {
  EXPECT_EQ(decode_utf8_lossy("ok"), "ok");
  EXPECT_EQ(decode_utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(decode_utf8_lossy("\xE7\x8E" "x"), "\xEF\xBF\xBD" "x");
  // Each stray byte is its own subpart, giving two replacement characters, while the two-byte
  // prefix before "x" gives only one.
  EXPECT_EQ(decode_utf8_lossy("\xFF\xFE"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {" 3\n", "3"},
      {"\t\r\n\v\f", ""},
      {"\xE3\x80\x80" "abc" "\xC2\xA0", "abc"},  // ideographic space, no-break space
      {"\xE2\x80\x83" "a b" "\xE2\x80\xA8", "a b"},
      {"\xE2\x80\x8B" "x", "\xE2\x80\x8B" "x"},  // zero-width space is not white space
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_unicode_whitespace(c.text), c.trimmed);
}

}  // namespace
}  // namespace tarnwick
