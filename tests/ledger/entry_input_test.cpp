/*
 * Checks read_entry_inputs against a table of `entries` arrays, each of which must either read or
 * fail with exactly the message shown. An element can be an object keyed by field name or a
 * four-element array in the order account_id, debit_amount, credit_amount, memo. Unknown object
 * members are ignored. Two further tests check the values read, their order, and what a repeated
 * key does.
 */
#include "ledger/entry_input.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tarnwick {
namespace {

struct ReadCase {
  const char* entries;  // the JSON text of the `entries` array
  const char* error;    // nullptr when it reads
};

class ReadEntryInputs : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadEntryInputs, AcceptsOrRefusesWithTheReadersText) {
  const auto& c = GetParam();
  auto read = read_entry_inputs(nlohmann::json::parse(c.entries));
  if (c.error == nullptr) {
    EXPECT_TRUE(read.has_value()) << read.error();
  } else {
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), c.error);
  }
}

// An array element needs all four items, so length 3 is refused and so is length 5, each with its
// own message. In ["5", 10] the type error comes before the length error. An account_id must be an
// integer that fits in i64, so 5.0 and 2^63 are refused. The three number fields are reported
// missing in order: account_id, debit_amount, credit_amount.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadEntryInputs,
    testing::Values(
        ReadCase{"[]", nullptr},
        ReadCase{R"([{"account_id":5,"debit_amount":10,"credit_amount":0}])", nullptr},
        ReadCase{R"([{"account_id":5,"debit_amount":10.5,"credit_amount":0,"extra":[1]}])", nullptr},
        ReadCase{"[[5, 10, 0, null]]", nullptr},
        ReadCase{"[[5, 10, 0]]", "invalid length 3, expected struct EntryInput with 4 elements"},
        ReadCase{"[[]]", "invalid length 0, expected struct EntryInput with 4 elements"},
        ReadCase{"[[5, 10, 0, null, 1]]", "invalid length 5, expected fewer elements in array"},
        ReadCase{R"([["5", 10]])", R"(invalid type: string "5", expected i64)"},
        ReadCase{R"([{"account_id":5.0,"debit_amount":10,"credit_amount":0}])",
                 "invalid type: floating point `5.0`, expected i64"},
        ReadCase{R"([{"account_id":"5","debit_amount":10,"credit_amount":0}])",
                 R"(invalid type: string "5", expected i64)"},
        ReadCase{R"([{"account_id":9223372036854775808,"debit_amount":1,"credit_amount":0}])",
                 "invalid value: integer `9223372036854775808`, expected i64"},
        ReadCase{R"([{"account_id":5,"debit_amount":"10","credit_amount":0}])",
                 R"(invalid type: string "10", expected f64)"},
        ReadCase{R"([{"memo":7}])", "invalid type: integer `7`, expected a string"},
        ReadCase{R"([{}])", "missing field `account_id`"},
        ReadCase{R"([{"account_id":5}])", "missing field `debit_amount`"},
        ReadCase{R"([{"account_id":5,"debit_amount":1}])", "missing field `credit_amount`"},
        // Members are read in byte order of their names: credit_amount before memo.
        ReadCase{R"([{"memo":1,"credit_amount":"x"}])", R"(invalid type: string "x", expected f64)"},
        ReadCase{R"(["x"])", R"(invalid type: string "x", expected struct EntryInput)"},
        ReadCase{"[null]", "invalid type: null, expected struct EntryInput"},
        // The first faulty element decides, even after good ones.
        ReadCase{R"([[1,1,0,null],[2,"1",0,null],[3]])", R"(invalid type: string "1", expected f64)"}));

TEST(ReadEntryInputs, KeepsElementOrderAndTheValuesRead) {
  auto read = read_entry_inputs(nlohmann::json::parse(
      R"([[5, 10, 0, null], {"credit_amount":2.5,"memo":"m","account_id":-1,"debit_amount":0}])"));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].account_id, 5);
  EXPECT_EQ((*read)[0].debit_amount, 10.0);
  EXPECT_EQ((*read)[0].credit_amount, 0.0);
  EXPECT_FALSE((*read)[0].memo.has_value());
  EXPECT_EQ((*read)[1].account_id, -1);
  EXPECT_EQ((*read)[1].credit_amount, 2.5);
  EXPECT_EQ((*read)[1].memo, "m");
}

// The later "account_id" replaces the earlier one rather than being refused.
TEST(ReadEntryInputs, ADuplicatedMemberKeepsItsLastValue) {
  auto read = read_entry_inputs(nlohmann::json::parse(
      R"([{"account_id":1,"account_id":2,"debit_amount":1,"credit_amount":0}])"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ((*read)[0].account_id, 2);
}

}  // namespace
}  // namespace tarnwick
