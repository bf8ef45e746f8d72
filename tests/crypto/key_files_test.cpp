/*
 * Checks parse_failed_attempts, which turns the text of the attempts file into a signed 32-bit
 * count, and pins the fixed names of the data directory's key files. The parse trims surrounding
 * whitespace, including the ideographic and no-break spaces. It accepts one leading sign and
 * leading zeros. Anything else gives 0: empty or blank text, letters, decimals, hex, inner spaces,
 * a lone or doubled sign, invalid UTF-8, and any value outside int32, such as 2147483648.
 */
#include "crypto/key_files.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

struct AttemptsCase {
  const char* file;
  std::int32_t count;
};

// The file's bytes with all but printable ASCII escaped, so the test's name stays on one line.
void PrintTo(const AttemptsCase& c, std::ostream* os) {
  // Each byte outside 0x20..0x7E is written as \x and two upper-case digits, taken from its high
  // and low four bits. For example, 0xC2 gives the digits C and 2.
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  *os << '"';
  for (unsigned char b : std::string_view(c.file)) {
    if (b >= 0x20 && b < 0x7F) {
      *os << b;
    } else {
      *os << "\\x" << DIGITS[b >> 4] << DIGITS[b & 0x0F];
    }
  }
  *os << '"';
}

class FailedAttempts : public testing::TestWithParam<AttemptsCase> {};

TEST_P(FailedAttempts, CountsWhatTheFileHolds) {
  EXPECT_EQ(parse_failed_attempts(GetParam().file), GetParam().count) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedAttempts,
    testing::Values(AttemptsCase{"1", 1}, AttemptsCase{" 3\n", 3}, AttemptsCase{"+7", 7},
                    AttemptsCase{"-2", -2}, AttemptsCase{"007", 7},
                    AttemptsCase{"\xE3\x80\x80"
                                 "4\xC2\xA0",
                                 4},  // ideographic and no-break space
                    AttemptsCase{"2147483647", 2147483647}, AttemptsCase{"-2147483648", INT32_MIN},
                    AttemptsCase{"", 0}, AttemptsCase{"  \t", 0}, AttemptsCase{"abc", 0},
                    AttemptsCase{"3.0", 0}, AttemptsCase{"3 4", 0}, AttemptsCase{"99999999999", 0},
                    AttemptsCase{"2147483648", 0}, AttemptsCase{"+", 0}, AttemptsCase{"-", 0},
                    AttemptsCase{"+-3", 0}, AttemptsCase{"++3", 0}, AttemptsCase{"0x10", 0},
                    AttemptsCase{"\xFF"
                                 "3",
                                 0},
                    AttemptsCase{"3\xC3", 0}));

// Each name is compared as literal text, so any change to one shows up here.
TEST(KeyFileNames, AreTheFixedNamesOfTheDataDirectory) {
  EXPECT_EQ(MASTER_KEY_FILE, ".tnk_master_key");
  EXPECT_EQ(SALT_FILE, ".tnk_salt");
  EXPECT_EQ(DB_KEY_FILE, ".tnk_dbkey");
  EXPECT_EQ(RECOVERY_FILE, ".tnk_recovery");
  EXPECT_EQ(SECURITY_QUESTION_FILE, ".tnk_squestion");
  EXPECT_EQ(ANSWER_HASH_FILE, ".tnk_sqhash");
  EXPECT_EQ(FAILED_ATTEMPTS_FILE, ".tnk_attempts");
}

}  // namespace
}  // namespace tarnwick
