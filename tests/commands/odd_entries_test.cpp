// Whatever stands at the name of a small file of the data folder (a pipe, a huge sparse
// file, a link to an endless device), the start and every command answer at once, with
// a text that names the fault, and nothing reads without end.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <regex>

#include "invoke.hpp"
#include "support/data_dir.hpp"
#include "support/death_pattern.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

struct Entry {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* cause;
};

void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.name; }

const Entry ENTRIES[] = {
    {"pipe", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
     "Not a regular file"},
    {"sparse_file",
     [](const fs::path& path) {
       write_bytes(path, "");
       fs::resize_file(path, std::uintmax_t{2} << 30);
     },
     "File too large (os error 27)"},
    {"link_to_an_endless_device",
     [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }, "Not a regular file"},
};

// What an unlock with the right password and a verify with the right answer answer when
// the entry stands at the file's name; CAUSE stands for the entry's cause.
struct FileCase {
  const char* file;
  const char* unlock;
  const char* verify;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.file; }

const Answer QUESTION = success(nlohmann::json(KNOWN_QUESTION).dump());

const FileCase FILES[] = {
    {".tnk_master_key", "读取文件失败: CAUSE", nullptr},
    {".tnk_salt", "读取文件失败: CAUSE", nullptr},
    {".tnk_attempts", "读取文件失败: CAUSE", nullptr},
    {".tnk_recovery", nullptr, nullptr},
    {".tnk_squestion", nullptr, ""},
    {".tnk_sqhash", nullptr, "读取文件失败"},
    {".tnk_answer_attempts", nullptr, "读取文件失败: CAUSE"},
};

std::string with_cause(std::string text, const std::string& cause) {
  return std::regex_replace(text, std::regex("CAUSE"), cause);
}

class OddEntry : public DataDirTest,
                 public testing::WithParamInterface<std::tuple<FileCase, Entry>> {};

TEST_P(OddEntry, IsAnsweredAtOnceWithItsCause) {
  const auto& [c, entry] = GetParam();
  prepare_set_up(true);
  fs::remove(dir() / c.file);
  entry.make(dir() / c.file);
  auto state = start();

  Answer unlocked =
      invoke(*state, "cmd_unlock", nlohmann::json({{"password", KNOWN_PASSWORD}}).dump());
  EXPECT_EQ(unlocked, c.unlock ? failure(with_cause(c.unlock, entry.cause)) : success("true"));
  // Neither a right guess nor one that was not tried leaves a count.
  if (c.file != std::string(".tnk_attempts")) {
    EXPECT_FALSE(exists(".tnk_attempts"));
  }
  Answer verified = invoke(*state, "cmd_forgot_password_verify",
                           nlohmann::json({{"securityAnswer", KNOWN_ANSWER}}).dump());
  if (c.verify == nullptr) {
    EXPECT_EQ(verified, QUESTION);
  } else if (*c.verify == '\0') {
    EXPECT_EQ(verified, success(R"("")"));
  } else {
    EXPECT_EQ(verified, failure(with_cause(c.verify, entry.cause)));
  }
  EXPECT_EQ(invoke(*state, "cmd_has_setup"), success("true"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddEntry,
                         testing::Combine(testing::ValuesIn(FILES), testing::ValuesIn(ENTRIES)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).file + 5) + "_" +
                                  std::get<1>(info.param).name;
                         });

class OddEntryAtStart : public DataDirTest, public testing::WithParamInterface<Entry> {};

// The start reads the journal and the database key: it stops, saying which and why.
TEST_P(OddEntryAtStart, StopsTheStartWithItsCause) {
  const Entry& entry = GetParam();
  prepare_set_up(false);
  const fs::path journal = dir() / ".tnk_journal";
  entry.make(journal);
  EXPECT_EXIT(start(), testing::ExitedWithCode(1),
              literally("数据库密钥存在但无法读取：读取密钥文件失败: " + journal.string() + ": " +
                        entry.cause + "（请勿删除数据目录）"));
  fs::remove(journal);
  fs::remove(dir() / ".tnk_dbkey");
  entry.make(dir() / ".tnk_dbkey");
  EXPECT_EXIT(start(), testing::ExitedWithCode(1),
              literally("数据库密钥存在但无法读取：读取密钥文件失败: " + std::string(entry.cause) +
                        "（请勿删除数据目录）"));
}

INSTANTIATE_TEST_SUITE_P(Cases, OddEntryAtStart, testing::ValuesIn(ENTRIES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
