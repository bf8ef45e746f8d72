// A second start over the data folder of a running bridge, while the first is held
// (strace stops it) just after the K-th sync of a password change, for every K.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "crypto/digest.hpp"
#include "password_books.hpp"

namespace tarnwick {
namespace {

// Every entry of the folder with the hash of its content; a folder's content is left out.
std::map<std::string, std::string> contents_of(const std::filesystem::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    contents[entry.path().filename()] =
        entry.is_regular_file() ? sha256_hex(read_bytes(entry.path())) : "/";
  }
  return contents;
}

class SecondStart : public PasswordBooks {};

TEST_F(SecondStart, StopsAtOnceAtEveryStepOfAChangeTouchingNothingAndTheChangeStands) {
  using namespace std::chrono_literals;
  const std::string log = (dir().parent_path() / "strace.log").string();
  int held = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("fsync #" + std::to_string(k));
    prepare(Before::set_up);
    write_bytes(log, "");
    std::optional<std::pair<int, std::string>> answer;
    {
      Bridge first;
      first.trace({"-o", log, "-e", "trace=fsync", "-e",
                   "inject=fsync:signal=SIGSTOP:when=" + std::to_string(k)});
      auto change = std::async(std::launch::async, [&] {
        return first.call("cmd_change_password",
                          {{"currentPassword", KNOWN_PASSWORD}, {"newPassword", NEW_PASSWORD}});
      });
      // Either the first bridge stops at the K-th sync, or the change has fewer.
      bool stopped = false;
      while (!(stopped = read_bytes(log).find("stopped by SIGSTOP") != std::string::npos) &&
             change.wait_for(10ms) != std::future_status::ready) {
      }
      if (!stopped) {
        ASSERT_GT(held, 0) << "the change was never held";
        break;
      }
      ++held;

      const auto before = contents_of(dir());
      ChildProcess second({TARNWICK_SERVE_PATH, "--port", "0"}, this_environment(),
                          PIPE_STDOUT | PIPE_STDERR);
      const std::string listening = second.first_line();
      EXPECT_EQ(listening, "") << "the second start went on";
      if (listening.empty()) {
        EXPECT_EQ(second.wait(), 1);
        EXPECT_EQ(second.rest_of_stderr(),
                  "Tarnwick 已在运行，数据目录正被使用：" + dir().string() + "\n");
      }
      EXPECT_EQ(contents_of(dir()), before);

      ::kill(first.pid(), SIGCONT);
      answer = change.get();
    }
    ASSERT_TRUE(answer) << "the change did not answer";
    EXPECT_EQ(answer->first, 200) << answer->second;
    expect_books_survived(answer->first == 200 ? Outcome::new_files : Outcome::old_files,
                          std::nullopt);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace tarnwick
