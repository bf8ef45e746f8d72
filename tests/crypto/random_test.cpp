/*
 * Checks the random draws: large requests come back full and differ between calls, salts have the
 * set length and differ, and a source that reports failure ends the process with exit code 1 and a
 * message that carries the source's cause.
 */
#include "crypto/random.hpp"

#include <gtest/gtest.h>

#include "crypto/constants.hpp"
#include "crypto/key_wrap.hpp"
#include "random_sources.hpp"
#include "test_bytes.hpp"

namespace tarnwick {
namespace {

TEST(RandomBytes, FillsEveryByteOfALargeDraw) {
  // A draw cut short would leave the zeros of the buffer at its end.
  constexpr std::size_t COUNT = 1 << 20;
  Bytes first = random_bytes(COUNT);
  Bytes second = random_bytes(COUNT);
  ASSERT_EQ(first.size(), COUNT);
  ASSERT_EQ(second.size(), COUNT);
  EXPECT_NE(Bytes(first.end() - 32, first.end()), Bytes(32));
  EXPECT_NE(Bytes(first.end() - 32, first.end()), Bytes(second.end() - 32, second.end()));
  EXPECT_EQ(generate_salt().size(), SALT_LEN);
  EXPECT_NE(generate_salt(), generate_salt());
}

TEST(RandomBytesDeathTest, AFailingGeneratorStopsTheProgram) {
  FailingRandomSource broken("Function not implemented (os error 38)");
  // The failing source stays in place for both exit checks; the second shows that wrap_key draws
  // from the same source and ends the process the same way.
  ScopedRandomSource in_place(broken);
  EXPECT_EXIT(generate_salt(), testing::ExitedWithCode(1),
              "随机数生成失败: Function not implemented \\(os error 38\\)");
  EXPECT_EXIT((void)wrap_key(counting_bytes(32), counting_bytes(32)), testing::ExitedWithCode(1),
              "随机数生成失败");
}

}  // namespace
}  // namespace tarnwick
