/*
 * Tests the file helpers in a real temporary folder. Atomic writes must replace a file whole with
 * mode 0600, and on any failure they must leave the old file and no temporary file. Whole-file
 * reads must refuse pipes, devices and anything past MAX_SMALL_FILE_BYTES without waiting. Small
 * reads must treat only a missing file as absent, and folder creation must make parents. Failures
 * are checked by exact text: the system's English message, then "(os error N)". A folder listing
 * compared with names_in proves that no stray file was left behind.
 */
#include "base/file_system.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "crypto/file_size_limit.hpp"
#include "crypto/test_bytes.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Takes file names only, in a set, so order does not matter and a leftover temporary file of any
// name shows up as an extra member.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Keeps the permission and special bits; 07777 drops the file-type bits. The stat result is not
// checked, so a missing path reads as 0 through the zeroed struct.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// The old file is 100 bytes long and 0644, so leftover trailing bytes or a kept mode would show. A
// name that did not exist before gets 0600 too.
TEST(WriteFileAtomically, ReplacesTheWholeFileWithMode0600) {
  TempDir dir;
  const fs::path path = dir.path() / ".tnk_salt";
  write_bytes(path, std::string(100, 'x'));
  chmod(path.c_str(), 0644);

  ASSERT_TRUE(write_file_atomically(path, bytes_of("new salt")).has_value());
  EXPECT_EQ(read_bytes(path), "new salt");
  EXPECT_EQ(mode_of(path), 0600u);
  // Only the target remains in the folder, so the temporary file used for the write is gone.
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{".tnk_salt"});

  const fs::path fresh = dir.path() / ".tnk_master_key";
  ASSERT_TRUE(write_file_atomically(fresh, counting_bytes(60)).has_value());
  EXPECT_EQ(read_whole_file(fresh), counting_bytes(60));
  EXPECT_EQ(mode_of(fresh), 0600u);
}

TEST(WriteFileAtomically, AWriteFailingMidwayLeavesThePreviousFileAndNoTemporaryFile) {
  TempDir dir;
  const fs::path path = dir.path() / ".tnk_master_key";
  write_bytes(path, "previous content");
  {
    // Caps how large this process may make a file, only inside this block, so the 60-byte write
    // fails partway with the system's own error.
    FileSizeLimit limit(16);
    auto written = write_file_atomically(path, counting_bytes(60));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), "File too large (os error 27)");
  }
  // The failed write kept the old content and removed its partial temporary file.
  EXPECT_EQ(read_bytes(path), "previous content");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{".tnk_master_key"});
}

TEST(WriteFileAtomically, AFailedRenameLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path path = dir.path() / "taken";
  // A folder stands at the target name, so the final rename over it fails with "Is a directory"
  // after the temporary file was written. The temporary file must still be removed.
  fs::create_directory(path);
  auto written = write_file_atomically(path, bytes_of("content"));
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "Is a directory (os error 21)");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"taken"});
}

TEST(WriteFileAtomically, AMissingFolderIsTheOperatingSystemsCause) {
  TempDir dir;
  // The temporary file cannot be made in a missing folder, so the error is the system's and
  // nothing appears in the parent.
  auto written = write_file_atomically(dir.path() / "missing" / ".tnk_salt", bytes_of("salt"));
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(ReadWholeFile, ReadsEveryByteOrTellsWhy) {
  TempDir dir;
  std::string large;
  // i * 7 taken as a char runs through all 256 byte values, because 7 is odd, so zero and high
  // bytes must come back exactly across 100000 bytes.
  for (int i = 0; i < 100000; ++i) large += static_cast<char>(i * 7);
  write_bytes(dir.path() / "large", large);
  EXPECT_EQ(read_whole_file(dir.path() / "large"), bytes_of(large));

  // An empty file is a success with no bytes, not an error.
  write_bytes(dir.path() / "empty", "");
  EXPECT_EQ(read_whole_file(dir.path() / "empty"), Bytes());

  EXPECT_EQ(read_whole_file(dir.path() / "missing").error(),
            "No such file or directory (os error 2)");
  EXPECT_EQ(read_whole_file(dir.path()).error(), "Is a directory (os error 21)");
}

// Whatever stands at a key file's name, the read answers at once and holds no more than
// the bound in memory.
TEST(ReadWholeFile, RefusesWhatIsNoSmallRegularFileWithoutWaitingOrReadingItAll) {
  // Builds four things that are not a small regular file, plus one file exactly at the bound to
  // show the bound itself is allowed.
  TempDir dir;
  const fs::path pipe = dir.path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const fs::path device = dir.path() / "device";
  // The symlink leads to a character device that never ends, so it must be refused by type rather
  // than by reading.
  fs::create_symlink("/dev/zero", device);
  const fs::path sparse = dir.path() / "sparse";
  write_bytes(sparse, "");
  // 2 << 30 bytes of apparent size with no data written. The size alone must refuse it, so the
  // read never holds that much.
  fs::resize_file(sparse, std::uintmax_t{2} << 30);
  const fs::path at_the_bound = dir.path() / "at the bound";
  write_bytes(at_the_bound, std::string(MAX_SMALL_FILE_BYTES, 'x'));
  const fs::path past_the_bound = dir.path() / "past the bound";
  write_bytes(past_the_bound, std::string(MAX_SMALL_FILE_BYTES + 1, 'x'));

  // Opening a FIFO to read normally waits for a writer, so this prompt answer shows the type is
  // checked without that wait.
  EXPECT_EQ(read_whole_file(pipe).error(), "Not a regular file");
  EXPECT_EQ(read_whole_file(device).error(), "Not a regular file");
  EXPECT_EQ(read_whole_file(sparse).error(), "File too large (os error 27)");
  EXPECT_EQ(read_whole_file(past_the_bound).error(), "File too large (os error 27)");
  // MAX_SMALL_FILE_BYTES itself is still read in full; only one byte more is refused.
  EXPECT_EQ(read_whole_file(at_the_bound)->size(), MAX_SMALL_FILE_BYTES);
}

// Only a missing file gives an empty optional. A path through a file, or a folder, is an error and
// not absent.
TEST(ReadSmallFile, OnlyNoSuchFileIsAbsent) {
  TempDir dir;
  write_bytes(dir.path() / "file", "content");
  EXPECT_EQ(read_small_file(dir.path() / "missing").value(), std::nullopt);
  EXPECT_EQ(read_small_file(dir.path() / "file").value(), bytes_of("content"));
  EXPECT_EQ(read_small_file(dir.path() / "file" / "below").error(),
            "Not a directory (os error 20)");
  EXPECT_EQ(read_small_file(dir.path()).error(), "Is a directory (os error 21)");
}

TEST(CreateFolder, MakesMissingParentsAndKeepsAFolderThatIsThereButRefusesAnythingElse) {
  TempDir dir;
  const fs::path folder = dir.path() / "parent" / "folder";
  EXPECT_TRUE(create_folder(folder, 0700, 0750).has_value());
  EXPECT_EQ(mode_of(folder), 0700u);
  // The parent gets 0750 less the process umask; umask(umask(0)) reads the mask by setting 0 and
  // then putting it back. With umask 077: 0750 & ~077 = 0700.
  EXPECT_EQ(mode_of(folder.parent_path()), 0750u & ~::umask(::umask(0)));
  // A second call on an existing folder succeeds.
  EXPECT_TRUE(create_folder(folder, 0700, 0700).has_value());
  fs::create_directory_symlink(folder, dir.path() / "link");
  // A symlink to a folder counts as a folder that is already there.
  EXPECT_TRUE(create_folder(dir.path() / "link", 0700, 0700).has_value());

  write_bytes(dir.path() / "file", "x");
  const Status not_a_folder = fail("Not a directory (os error 20)");
  // A file at the name and a file on the way to it both give the same not-a-directory failure.
  EXPECT_EQ(create_folder(dir.path() / "file", 0700, 0700), not_a_folder);
  EXPECT_EQ(create_folder(dir.path() / "file" / "below", 0700, 0700), not_a_folder);
}

}  // namespace
}  // namespace tarnwick
