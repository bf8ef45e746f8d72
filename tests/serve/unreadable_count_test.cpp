// Five recorded failures whose time cannot be read: the guess is refused with the file and
// the cause, on every path that judges one, and nothing is unlocked, changed or counted.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "password_books.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

struct CountCase {
  const char* name;
  const char* count_file;
  const char* command;
  nlohmann::json args;  // the right password or answer
  const char* error;
  const char* cause;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class UnreadableCountTime : public PasswordBooks, public testing::WithParamInterface<CountCase> {};

// The line of the strace log that shows the failed call.
std::string injected_line(const std::string& log) {
  const std::string text = read_bytes(log);
  const auto at = text.find("(INJECTED)");
  if (at == std::string::npos) return "";
  const auto begin = text.rfind('\n', at);
  return text.substr(begin == std::string::npos ? 0 : begin + 1, at - begin);
}

// The count is also read through its open file, once or twice; each look is failed in
// turn until the one failed is the look at the time by the file's name.
TEST_P(UnreadableCountTime, RefusesTheGuessNamingTheFileAndTheCause) {
  const CountCase& c = GetParam();
  const fs::path count_file = dir() / c.count_file;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("newfstatat #" + std::to_string(k));
    ASSERT_LT(k, 5) << "the time was never looked up";
    prepare(Before::set_up);
    write_bytes(count_file, "5");
    // The refusal would have lifted long ago, had the time been read.
    const timespec long_ago[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, count_file.c_str(), long_ago, 0), 0);
    write_bytes(log(), "");
    std::optional<std::pair<int, std::string>> answer;
    {
      Bridge bridge;
      bridge.trace(
          {"-o", log(), "-P", count_file.string(), "-e", "trace=newfstatat", "-e",
           std::string("inject=newfstatat:error=") + c.error + ":when=" + std::to_string(k)});
      answer = bridge.call(c.command, c.args);
      EXPECT_EQ(bridge.call("cmd_is_unlocked"), (std::pair{200, std::string("false")}));
    }
    EXPECT_EQ(read_bytes(count_file), "5");
    EXPECT_EQ(passwords_that_open(), (std::pair{true, false}));
    ASSERT_TRUE(injected());
    if (injected_line(log()).find("\"" + count_file.string() + "\"") == std::string::npos) {
      continue;
    }
    EXPECT_EQ(
        answer,
        (std::pair{
            400, nlohmann::json("读取文件失败: " + count_file.string() + ": " + c.cause).dump()}));
    break;
  }
}

const nlohmann::json RIGHT_PASSWORD = {{"password", KNOWN_PASSWORD}};
const nlohmann::json RIGHT_CHANGE = {{"currentPassword", KNOWN_PASSWORD},
                                     {"newPassword", NEW_PASSWORD}};
const nlohmann::json RIGHT_ANSWER = {{"securityAnswer", KNOWN_ANSWER}};
const nlohmann::json RIGHT_RESET = {{"securityAnswer", KNOWN_ANSWER},
                                    {"newPassword", NEW_PASSWORD}};
constexpr const char* EIO_CAUSE = "Input/output error (os error 5)";

// A count file gone between its read and the look at its time is refused the same way:
// five were read, and no time goes with them.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableCountTime,
    testing::Values(
        CountCase{"unlock", ".tnk_attempts", "cmd_unlock", RIGHT_PASSWORD, "EIO", EIO_CAUSE},
        CountCase{"unlock_no_access", ".tnk_attempts", "cmd_unlock", RIGHT_PASSWORD, "EACCES",
                  "Permission denied (os error 13)"},
        CountCase{"unlock_count_gone", ".tnk_attempts", "cmd_unlock", RIGHT_PASSWORD, "ENOENT",
                  "No such file or directory (os error 2)"},
        CountCase{"change", ".tnk_attempts", "cmd_change_password", RIGHT_CHANGE, "EIO", EIO_CAUSE},
        CountCase{"verify", ".tnk_answer_attempts", "cmd_forgot_password_verify", RIGHT_ANSWER,
                  "EIO", EIO_CAUSE},
        CountCase{"reset", ".tnk_answer_attempts", "cmd_forgot_password_reset", RIGHT_RESET, "EIO",
                  EIO_CAUSE}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
