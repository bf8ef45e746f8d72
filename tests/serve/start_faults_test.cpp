// A start that meets a failing system call in its own folders: it goes on where what
// failed is only tidying, and otherwise stops with a text that says what failed and why;
// it never aborts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/identity.hpp"
#include "password_books.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

class StartFaults : public PasswordBooks {
 protected:
  fs::path key_folder() const { return config_home() / BUNDLE_IDENTIFIER; }

  void expect_books_open_with_the_password(Bridge& bridge) {
    EXPECT_TRUE(bridge.succeeds("cmd_unlock", {{"password", KNOWN_PASSWORD}}));
    EXPECT_EQ(memos(bridge), std::vector<std::string>{"before"});
  }
};

// Enough leftovers of the key writer that listing the folder takes several reads.
void leave_leftovers(const fs::path& folder, const std::string& name) {
  for (int i = 0; i < 2000; ++i) {
    char suffix[7];
    std::snprintf(suffix, sizeof suffix, "%06d", i);
    write_bytes(folder / (name + ".tmp-" + suffix), "x");
  }
}

struct ListedFolder {
  const char* name;
  bool key_folder;
};

void PrintTo(const ListedFolder& folder, std::ostream* out) { *out << folder.name; }

class FailedListing : public StartFaults, public testing::WithParamInterface<ListedFolder> {};

// The leftovers are harmless, so a listing that fails leaves them for the next start.
TEST_P(FailedListing, LeavesTheLeftoversAndTheStartGoesOn) {
  prepare(Before::set_up);
  const fs::path folder = GetParam().key_folder ? key_folder() : dir();
  leave_leftovers(folder, GetParam().key_folder ? "protection.key" : ".tnk_salt");
  int points = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("getdents64 #" + std::to_string(k));
    write_bytes(log(), "");
    {
      Bridge bridge(
          failing_from_the_start(folder, "getdents64", "error=EIO:when=" + std::to_string(k)),
          true);
      ASSERT_TRUE(bridge.listening()) << "the start stopped: " << bridge.stop().second;
      expect_books_open_with_the_password(bridge);
    }
    if (!injected()) break;
    ++points;
  }
  EXPECT_GT(points, 2);
  Bridge bridge;
  expect_books_open_with_the_password(bridge);
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, FailedListing,
                         testing::Values(ListedFolder{"data_folder", false},
                                         ListedFolder{"protection_key_folder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A system call that fails on a path the start needs, with the text the start stops with;
// PATH and CAUSE stand for the path and the call's cause.
struct StopCase {
  const char* name;
  Before before;
  const char* file;  // in the data folder; empty for the folder itself
  const char* syscall;
  const char* error;
  const char* cause;
  const char* text;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class FailedStart : public StartFaults, public testing::WithParamInterface<StopCase> {};

TEST_P(FailedStart, StopsSayingWhatFailedAndWhy) {
  const StopCase& c = GetParam();
  prepare(c.before);
  fs::create_directories(dir().parent_path());
  const fs::path path = *c.file ? dir() / c.file : dir();
  std::string text = c.text;
  text.replace(text.find("PATH"), 4, path.string());
  text.replace(text.find("CAUSE"), 5, c.cause);
  {
    Bridge bridge(failing_from_the_start(path, c.syscall, std::string("error=") + c.error), true);
    ASSERT_FALSE(bridge.listening()) << "the start went on";
    EXPECT_EQ(bridge.stop(), (std::pair{1, text + "\n"}));
  }
  EXPECT_TRUE(injected());
  if (c.before == Before::nothing) return;
  Bridge bridge;
  expect_books_open_with_the_password(bridge);
}

constexpr const char* EIO_CAUSE = "Input/output error (os error 5)";
constexpr const char* LOCK_FAILED = "无法锁定数据目录：PATH: CAUSE";
constexpr const char* BOOKS_UNREADABLE = "无法读取数据库文件：PATH: CAUSE";

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStart,
    testing::Values(
        StopCase{"folder_open_for_the_lock", Before::set_up, "", "openat", "EIO", EIO_CAUSE,
                 LOCK_FAILED},
        StopCase{"folder_open_out_of_descriptors", Before::set_up, "", "openat", "EMFILE",
                 "Too many open files (os error 24)", LOCK_FAILED},
        StopCase{"lock", Before::set_up, "", "flock", "EIO", EIO_CAUSE, LOCK_FAILED},
        StopCase{"books_looked_up", Before::set_up, "tarnwick.db", "newfstatat", "EIO", EIO_CAUSE,
                 BOOKS_UNREADABLE},
        StopCase{"books_probed", Before::set_up, "tarnwick.db", "openat", "EIO", EIO_CAUSE,
                 BOOKS_UNREADABLE},
        // The lock's open then fails only because the folder is missing: the creation's
        // cause is the one that says why.
        StopCase{"folder_not_created_on_a_first_run", Before::nothing, "", "mkdir", "EIO",
                 EIO_CAUSE, LOCK_FAILED},
        StopCase{"journal_on_a_first_run", Before::nothing, ".tnk_journal", "openat", "EIO",
                 EIO_CAUSE,
                 "无法确定数据库密钥是否存在：读取密钥文件失败: PATH: CAUSE（请勿删除数据目录）"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a file system without locks at all runs unlocked: there is nothing to hold.
class NoLocks : public StartFaults, public testing::WithParamInterface<const char*> {};

TEST_P(NoLocks, RunsWithoutTheLock) {
  prepare(Before::set_up);
  Bridge bridge(failing_from_the_start(dir(), "flock", std::string("error=") + GetParam()), true);
  ASSERT_TRUE(bridge.listening()) << "the start stopped: " << bridge.stop().second;
  expect_books_open_with_the_password(bridge);
  EXPECT_TRUE(injected());
}

INSTANTIATE_TEST_SUITE_P(Errors, NoLocks, testing::Values("ENOLCK", "EOPNOTSUPP"));

}  // namespace
}  // namespace tarnwick
