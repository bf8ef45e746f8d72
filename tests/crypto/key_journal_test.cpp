#include "crypto/key_journal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "support/temp_dir.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Every entry of the folder with its content; a folder's content is left out.
std::map<std::string, std::string> contents_of(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    contents[entry.path().filename()] = entry.is_regular_file() ? read_bytes(entry.path()) : "/";
  }
  return contents;
}

KeyFileChange change(const std::string& name, const std::string& content) {
  return {name, bytes_of(content)};
}

std::string in_force(const fs::path& path) {
  auto content = read_key_file_in_force(path);
  return content ? std::string(text_of(*content)) : "<" + content.error() + ">";
}

class KeyJournal : public testing::Test {
 protected:
  void SetUp() override {
    write_bytes(dir_.path() / ".tnk_master_key", "old blob");
    write_bytes(dir_.path() / ".tnk_salt", "old salt");
    write_bytes(dir_.path() / ".tnk_squestion", "old question");
  }

  // A committed change that could not take its place: a folder stands where the answer
  // hash belongs.
  void commit_behind_an_obstacle() {
    fs::create_directories(obstacle() / "in the way");
    ASSERT_TRUE(commit_key_files(dir_.path(), CHANGES).has_value());
    ASSERT_TRUE(fs::exists(journal()));
  }
  fs::path obstacle() const { return dir_.path() / ".tnk_sqhash"; }
  fs::path journal() const { return dir_.path() / ".tnk_journal"; }
  std::string file(const std::string& name) const { return dir_.file(name); }

  const std::vector<KeyFileChange> CHANGES = {change(".tnk_master_key", "new blob"),
                                              change(".tnk_salt", "new salt"),
                                              change(".tnk_sqhash", "new hash"),
                                              {".tnk_squestion", std::nullopt}};
  TempDir dir_;
};

TEST_F(KeyJournal, CommitsEveryFileAndLeavesNothingElse) {
  ASSERT_TRUE(commit_key_files(dir_.path(), CHANGES).has_value());
  EXPECT_EQ(contents_of(dir_.path()), (std::map<std::string, std::string>{
                                          {".tnk_master_key", "new blob"},
                                          {".tnk_salt", "new salt"},
                                          {".tnk_sqhash", "new hash"},
                                      }));
  struct stat info {};
  ASSERT_EQ(::stat(file(".tnk_sqhash").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Committed is in force: what could not be replaced yet reads from the journal, and is
// replaced by the first finish that can.
TEST_F(KeyJournal, ACommittedChangeIsInForceBeforeItIsInPlace) {
  commit_behind_an_obstacle();
  EXPECT_EQ(in_force(file(".tnk_master_key")), "new blob");
  EXPECT_EQ(in_force(file(".tnk_sqhash")), "new hash");
  EXPECT_EQ(in_force(file(".tnk_squestion")), "<No such file or directory (os error 2)>");
  EXPECT_EQ(key_file_exists_in_force(file(".tnk_squestion")), false);
  EXPECT_EQ(key_file_exists_in_force(file(".tnk_sqhash")), true);
  EXPECT_FALSE(finish_key_journal(dir_.path()).has_value());

  // Nor is it replaced unseen by the next change.
  auto next = commit_key_files(dir_.path(), {change(".tnk_salt", "newer salt")});
  ASSERT_FALSE(next.has_value());
  EXPECT_EQ(next.error(), "Is a directory (os error 21)");
  EXPECT_EQ(in_force(file(".tnk_salt")), "new salt");

  fs::remove_all(obstacle());
  ASSERT_TRUE(finish_key_journal(dir_.path()).has_value());
  EXPECT_EQ(contents_of(dir_.path()), (std::map<std::string, std::string>{
                                          {".tnk_master_key", "new blob"},
                                          {".tnk_salt", "new salt"},
                                          {".tnk_sqhash", "new hash"},
                                      }));
}

// A journal that is not whole was never committed: it is removed and never applied.
TEST_F(KeyJournal, AJournalThatIsNotWholeIsRemovedAndNeverApplied) {
  commit_behind_an_obstacle();
  const std::string whole = read_bytes(journal());
  fs::remove_all(obstacle());
  fs::remove(journal());
  SetUp();
  const auto before = contents_of(dir_.path());

  std::string flipped = whole;
  flipped[whole.size() / 2] ^= 0x01;
  std::string wrong_checksum = whole;
  wrong_checksum.back() ^= 0x01;
  const std::pair<const char*, std::string> damaged[] = {
      {"empty", ""},
      {"cut to its header", whole.substr(0, 8)},
      {"cut by one byte", whole.substr(0, whole.size() - 1)},
      {"a byte changed", flipped},
      {"its checksum changed", wrong_checksum},
      {"garbage", std::string(whole.size(), 'x')},
  };
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    write_bytes(journal(), bytes);
    EXPECT_EQ(in_force(file(".tnk_salt")), "old salt");
    EXPECT_EQ(key_file_exists_in_force(file(".tnk_squestion")), true);
    ASSERT_TRUE(finish_key_journal(dir_.path()).has_value());
    EXPECT_EQ(contents_of(dir_.path()), before);
  }
}

// Reads take the first entry of a name and the finish the last: a journal that names a
// file twice is damaged.
TEST_F(KeyJournal, AJournalThatNamesAFileTwiceIsRemovedAndNeverApplied) {
  const std::vector<KeyFileChange> twice = {change(".tnk_salt", "one salt"),
                                            change(".tnk_sqhash", "new hash"),
                                            change(".tnk_salt", "another salt")};
  fs::create_directories(obstacle() / "in the way");
  ASSERT_TRUE(commit_key_files(dir_.path(), twice).has_value());
  fs::remove_all(obstacle());
  write_bytes(dir_.path() / ".tnk_salt", "old salt");
  auto expected = contents_of(dir_.path());
  ASSERT_EQ(expected.erase(".tnk_journal"), 1u);

  EXPECT_EQ(in_force(file(".tnk_salt")), "old salt");
  ASSERT_TRUE(finish_key_journal(dir_.path()).has_value());
  EXPECT_EQ(contents_of(dir_.path()), expected);
}

// What a journal that cannot be read holds may be in force: nothing falls back to the
// files beside it, and nothing is committed past it.
TEST_F(KeyJournal, AJournalThatCannotBeReadIsAnErrorThatNamesIt) {
  ASSERT_EQ(mkfifo(journal().c_str(), 0600), 0);
  const std::string cause = journal().string() + ": Not a regular file";
  EXPECT_EQ(in_force(file(".tnk_salt")), "<" + cause + ">");
  EXPECT_EQ(key_file_exists_in_force(file(".tnk_salt")), std::unexpected(cause));
  EXPECT_EQ(finish_key_journal(dir_.path()), std::unexpected(cause));
  const auto before = contents_of(dir_.path());
  EXPECT_EQ(commit_key_files(dir_.path(), CHANGES), std::unexpected(cause));
  EXPECT_EQ(contents_of(dir_.path()), before);
}

// A folder where the journal belongs holds no change: nothing is read from it, nothing
// can be committed past it, and what was in force stays so.
TEST_F(KeyJournal, AFolderInThePlaceOfTheJournalBlocksNoRead) {
  fs::create_directories(journal() / "in the way");
  EXPECT_EQ(in_force(file(".tnk_salt")), "old salt");
  EXPECT_TRUE(finish_key_journal(dir_.path()).has_value());
  auto committed = commit_key_files(dir_.path(), CHANGES);
  ASSERT_FALSE(committed.has_value());
  EXPECT_EQ(committed.error(), "Is a directory (os error 21)");
  EXPECT_EQ(in_force(file(".tnk_salt")), "old salt");
  EXPECT_EQ(in_force(file(".tnk_squestion")), "old question");
  EXPECT_EQ(contents_of(dir_.path()).size(), 4u);
}

}  // namespace
}  // namespace tarnwick
