/*
 * Tests the JSON writer and readers against nlohmann's parser. Strings escape only quotes,
 * backslashes and bytes below 0x20, and pass DEL and non-ASCII through. Invalid UTF-8 is replaced
 * with U+FFFD so the output always parses. Floats read back as the same double, and non-finite
 * values become null. The readers answer errors in a fixed wording that names the value found and
 * the type expected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/json_in.hpp"
#include "base/json_out.hpp"

namespace tarnwick {
namespace {

TEST(JsonOut, EscapesQuotesBackslashesAndControlCharactersOnly) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"现金 €", "\"现金 €\""},
      {"</script>", R"("</script>")"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.json;
}

// Whatever a text holds, an answer stays valid JSON: a byte that is no UTF-8 reads U+FFFD.
TEST(JsonOut, ReplacesWhatIsNotUtf8WithTheReplacementCharacter) {
  struct Case {
    std::string text;
    std::string json;
  };
  // A cut-off sequence before a quote or newline is replaced on its own, and the quote and newline
  // after it are still escaped. An encoded surrogate gives one replacement character for each of
  // its three bytes.
  const Case cases[] = {
      {"/home/\xff/key", "\"/home/\xef\xbf\xbd/key\""},
      {"\xc3", "\"\xef\xbf\xbd\""},
      {"a\"\xe6\x88\n", "\"a\\\"\xef\xbf\xbd\\n\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_string(c.text), c.json) << c.json;
    // With no callback and exceptions off, bad input parses to a discarded value, so is_string
    // fails if the output is not valid JSON.
    EXPECT_TRUE(nlohmann::json::parse(json_string(c.text), nullptr, false).is_string());
  }
}

TEST(JsonOut, FloatsReadBackAsTheSameDoubleAndNonFiniteAsNull) {
  struct Case {
    double value;
    std::string json;
  };
  // Whole values keep ".0" so they read back as floats, -0.0 keeps its sign, and 1e21 switches to
  // exponent form.
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {10.0, "10.0"},
      {10.5, "10.5"},
      {0.1, "0.1"},
      {-1234.56, "-1234.56"},
      {1e21, "1e+21"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_float(out, c.value);
    EXPECT_EQ(out, c.json);
    if (std::isfinite(c.value)) {
      double back = nlohmann::json::parse(out).get<double>();
      EXPECT_EQ(back, c.value);
      // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is checked apart.
      EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
  }
  // 0.1 + 0.2 is not 0.3 in binary, so its text needs more digits; it must still parse back to the
  // identical double.
  double awkward = 0.1 + 0.2;
  std::string out;
  append_json_float(out, awkward);
  EXPECT_EQ(nlohmann::json::parse(out).get<double>(), awkward);
}

TEST(JsonIn, ReadsIntegersOnlyWhenWrittenAsIntegersInRange) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> value;
    const char* error;
  };
  // One past the i64 maximum is an integer out of range. 2^64 exceeds even an unsigned 64-bit
  // integer, so the parser holds it as a float and the error is one of type. 5e0 is a float
  // although its value is whole.
  const Case cases[] = {
      {"5", 5, ""},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), ""},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), ""},
      {"9223372036854775808", {}, "invalid value: integer `9223372036854775808`, expected i64"},
      {"18446744073709551616", {}, "invalid type: floating point `18446744073709551616.0`, expected i64"},
      {"5.0", {}, "invalid type: floating point `5.0`, expected i64"},
      {"5e0", {}, "invalid type: floating point `5.0`, expected i64"},
      {R"("5")", {}, R"(invalid type: string "5", expected i64)"},
      {"true", {}, "invalid type: boolean `true`, expected i64"},
      {"null", {}, "invalid type: null, expected i64"},
      {"[]", {}, "invalid type: sequence, expected i64"},
      {"{}", {}, "invalid type: map, expected i64"},
  };
  for (const auto& c : cases) {
    auto read = read_json_i64(nlohmann::json::parse(c.json));
    if (c.value) {
      ASSERT_TRUE(read.has_value()) << c.json;
      EXPECT_EQ(*read, *c.value);
    } else {
      ASSERT_FALSE(read.has_value()) << c.json;
      EXPECT_EQ(read.error(), c.error);
    }
  }
}

// Integers are accepted as floats. For optional text, null gives an empty optional while "" gives
// a present empty string; the plain string reader refuses null.
TEST(JsonIn, ReadsAnyNumberAsFloatAndStringsOrNullAsOptionalText) {
  EXPECT_EQ(*read_json_f64(nlohmann::json::parse("10")), 10.0);
  EXPECT_EQ(*read_json_f64(nlohmann::json::parse("-3")), -3.0);
  EXPECT_EQ(*read_json_f64(nlohmann::json::parse("10.5")), 10.5);
  EXPECT_EQ(read_json_f64(nlohmann::json::parse(R"("10")")).error(),
            R"(invalid type: string "10", expected f64)");

  EXPECT_EQ(*read_json_optional_string(nlohmann::json::parse(R"("")")), std::string());
  EXPECT_FALSE(read_json_optional_string(nlohmann::json::parse("null"))->has_value());
  EXPECT_EQ(read_json_optional_string(nlohmann::json::parse("7")).error(),
            "invalid type: integer `7`, expected a string");
  EXPECT_EQ(read_json_string(nlohmann::json::parse("null")).error(),
            "invalid type: null, expected a string");
}

}  // namespace
}  // namespace tarnwick
