/*
 * Checks write_key_file and read_key_file, which seal a data-directory key file with dpapi_protect
 * under a per-user 32-byte protection key in the user's configuration folder. A sealed file is a
 * 9-byte header, a version byte, a 12-byte nonce, the ciphertext and a 16-byte tag. A file without
 * exactly that header reads back as plain content. Protection makes the key on first use with
 * private modes. Reading checks the key's owner, mode, kind, length and folder, and never creates
 * or repairs it. Errors carry fixed prefixes followed by the cause.
 */
#include "crypto/protected_key_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "crypto/dpapi.hpp"
#include "crypto/protection_key.hpp"
#include "file_size_limit.hpp"
#include "scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "test_bytes.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// 64 hex characters, so a sealed file is 102 bytes, and this text must not appear in it in the
// clear.
const std::string KEY_TEXT = "8f3c2a1b0e9d8c7b6a5f4e3d2c1b0a998877665544332211ffeeddccbbaa0099";
// Header, version byte, nonce, the 64 key text bytes, tag.
constexpr std::size_t PROTECTED_KEY_TEXT_FILE_SIZE = 9 + 1 + 12 + 64 + 16;

// Keeps only the permission bits, setuid, setgid and sticky included, so comparisons with 0600 or
// 0700 ignore the file type.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

void replace_all(std::string& text, const std::string& what, const std::string& with) {
  // Each search resumes after the inserted text, so a path that itself contains a placeholder is
  // not replaced again.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

// A user's configuration folder of their own and a data directory.
class ProtectedKeyFile : public testing::Test {
 protected:
  // The protection key's expected place under XDG_CONFIG_HOME, which the fixture points at
  // config_.
  fs::path key_path() const { return config_.path() / "com.pellorin.tarnwick" / "protection.key"; }
  fs::path db_key_file() const { return data_.path() / ".tnk_dbkey"; }

  TempDir config_;
  TempDir data_;
  // Declared after config_, so config_.path() already exists when this member is built.
  ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path().string()};
};

TEST_F(ProtectedKeyFile, RoundTripsForTheSameUser) {
  ASSERT_TRUE(write_key_file(db_key_file(), bytes_of(KEY_TEXT)).has_value());

  std::string file = read_bytes(db_key_file());
  // The file must start with the 9-byte header, be exactly 102 bytes long, and hold no plain copy
  // of the key text.
  EXPECT_EQ(file.substr(0, 9), "TNKDPAPI1");
  EXPECT_EQ(file.size(), PROTECTED_KEY_TEXT_FILE_SIZE);
  EXPECT_EQ(file.find(KEY_TEXT), std::string::npos);
  EXPECT_EQ(mode_of(db_key_file()), 0600u);

  auto read = read_key_file(db_key_file());
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->content, bytes_of(KEY_TEXT));
  EXPECT_TRUE(read->is_protected);

  // The protection key was made on first use, private to the user.
  EXPECT_EQ(fs::file_size(key_path()), 32u);
  EXPECT_EQ(mode_of(key_path()), 0600u);
  EXPECT_EQ(mode_of(key_path().parent_path()), 0700u);
}

TEST_F(ProtectedKeyFile, EveryWriteHasAFreshNonceUnderTheSameProtectionKey) {
  ASSERT_TRUE(write_key_file(db_key_file(), bytes_of(KEY_TEXT)).has_value());
  const std::string first = read_bytes(db_key_file());
  const std::string protection_key = read_bytes(key_path());

  ASSERT_TRUE(write_key_file(db_key_file(), bytes_of(KEY_TEXT)).has_value());
  // The same content under the same key gives different bytes, which a new nonce on each write
  // accounts for.
  EXPECT_NE(read_bytes(db_key_file()), first);
  EXPECT_EQ(read_bytes(key_path()), protection_key);
  EXPECT_EQ(read_key_file(db_key_file())->content, bytes_of(KEY_TEXT));
}

TEST_F(ProtectedKeyFile, EmptyContentStillWritesHeaderAndBlob) {
  ASSERT_TRUE(write_key_file(db_key_file(), {}).has_value());
  // 9 + 1 + 12 + 16 = 38. Empty content adds no ciphertext, but the header, version, nonce and tag
  // are still written, and the file reads back as protected.
  EXPECT_EQ(read_bytes(db_key_file()).size(), 9u + 1 + 12 + 16);
  auto read = read_key_file(db_key_file());
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_TRUE(read->content.empty());
  EXPECT_TRUE(read->is_protected);
}

TEST_F(ProtectedKeyFile, ConcurrentFirstUsesAgreeOnOneProtectionKey) {
  // Whoever loses the race to create the key must use the winner's, never replace it.
  std::vector<Result<Bytes>> blobs(8);
  std::vector<std::thread> threads;
  // Eight threads protect at once in a fresh configuration folder, each racing to create the
  // protection key.
  for (auto& blob : blobs) {
    threads.emplace_back([&blob] { blob = dpapi_protect(bytes_of(KEY_TEXT)); });
  }
  for (auto& thread : threads) thread.join();
  // Every blob must open under the key that remains, and the folder must hold only that one file,
  // so no loser left a file of its own.
  for (const auto& blob : blobs) {
    ASSERT_TRUE(blob.has_value()) << blob.error();
    EXPECT_EQ(dpapi_unprotect(*blob), bytes_of(KEY_TEXT));
  }
  EXPECT_EQ(
      std::distance(fs::directory_iterator(key_path().parent_path()), fs::directory_iterator()), 1);
}

// The key is found through the environment, not a fixed path. After the configuration folder is
// copied elsewhere and the original removed, pointing XDG_CONFIG_HOME at the copy still opens the
// file.
TEST_F(ProtectedKeyFile, AHomeFolderRestoredElsewhereStillOpensIt) {
  ASSERT_TRUE(write_key_file(db_key_file(), bytes_of(KEY_TEXT)).has_value());
  TempDir restored;
  fs::copy(config_.path(), restored.path(), fs::copy_options::recursive);
  fs::remove_all(config_.path() / "com.pellorin.tarnwick");

  ScopedEnv moved("XDG_CONFIG_HOME", restored.path().string());
  auto read = read_key_file(db_key_file());
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->content, bytes_of(KEY_TEXT));
}

TEST_F(ProtectedKeyFile, AnotherUsersProtectionKeyCannotOpenIt) {
  ASSERT_TRUE(write_key_file(db_key_file(), bytes_of(KEY_TEXT)).has_value());
  TempDir other_user;
  ScopedEnv other("XDG_CONFIG_HOME", other_user.path().string());
  // The other folder gets its own protection key, which fails authentication on a file sealed
  // under the first key.
  ASSERT_TRUE(dpapi_protect(bytes_of("their own")).has_value());  // makes their key

  auto read = read_key_file(db_key_file());
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "CryptUnprotectData 失败: authentication failed");
}

// What is done to the files after a good write, and what reading answers then;
// {key} stands for the protection key's path, {dir} for its folder.
struct Refusal {
  const char* name;
  // Called after a good write with the protection key's path and the key file's path; it damages
  // one of the two.
  std::function<void(const fs::path& key, const fs::path& file)> spoil;
  const char* error;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class ProtectedKeyFileRefuses : public ProtectedKeyFile,
                                public testing::WithParamInterface<Refusal> {};

TEST_P(ProtectedKeyFileRefuses, ToOpenIt) {
  ASSERT_TRUE(write_key_file(db_key_file(), bytes_of(KEY_TEXT)).has_value());
  GetParam().spoil(key_path(), db_key_file());
  // A pipe is compared by its kind only: reading it would wait for a writer.
  const auto key_kind = fs::symlink_status(key_path()).type();
  // Notes what stands at the key's path without following links, so the check after the read can
  // tell whether reading created, replaced or rewrote it.
  const bool key_existed = key_kind != fs::file_type::not_found;
  const bool key_readable = key_kind != fs::file_type::fifo;
  const std::string key_before = key_existed && key_readable ? read_bytes(key_path()) : "";

  auto read = read_key_file(db_key_file());
  ASSERT_FALSE(read.has_value());
  // The texts use placeholders because the temporary folders change on each run.
  std::string expected = GetParam().error;
  replace_all(expected, "{key}", key_path().string());
  replace_all(expected, "{dir}", key_path().parent_path().string());
  EXPECT_EQ(read.error(), expected);

  // Reading never makes or mends a protection key.
  ASSERT_EQ(fs::symlink_status(key_path()).type(), key_kind);
  if (key_existed && key_readable) {
    EXPECT_EQ(read_bytes(key_path()), key_before);
  }
}

void flip_byte(const fs::path& path, std::size_t at) {
  std::string bytes = read_bytes(path);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  write_bytes(path, bytes);
}

// Offsets follow the layout: header at 0 to 8, version at 9, nonce at 10 to 21, ciphertext at 22
// to 85 and tag at 86 to 101. Flipping the lowest bit of the version gives 0, so the written
// version is 1. A file cut to 30 bytes keeps the version and nonce but fails as authentication.
// The uid 12345 only needs to differ from the test's own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtectedKeyFileRefuses,
    testing::Values(
        Refusal{"AlteredNonce", [](auto&, auto& file) { flip_byte(file, 10); },
                "CryptUnprotectData 失败: authentication failed"},
        Refusal{"AlteredCiphertext", [](auto&, auto& file) { flip_byte(file, 40); },
                "CryptUnprotectData 失败: authentication failed"},
        Refusal{"AlteredTag",
                [](auto&, auto& file) { flip_byte(file, PROTECTED_KEY_TEXT_FILE_SIZE - 1); },
                "CryptUnprotectData 失败: authentication failed"},
        Refusal{"CutBlob", [](auto&, auto& file) { fs::resize_file(file, 30); },
                "CryptUnprotectData 失败: authentication failed"},
        Refusal{"UnknownVersion", [](auto&, auto& file) { flip_byte(file, 9); },
                "CryptUnprotectData 失败: unknown protected data version 0"},
        Refusal{"ProtectionKeyMissing", [](auto& key, auto&) { fs::remove(key); },
                "CryptUnprotectData 失败: the protection key {key} does not exist"},
        Refusal{"ProtectionKeyOfAnotherUser",
                [](auto& key, auto&) { ASSERT_EQ(chown(key.c_str(), 12345, 12345), 0); },
                "CryptUnprotectData 失败: the protection key {key} belongs to another user "
                "(uid 12345)"},
        Refusal{"ProtectionKeyReadableByOthers", [](auto& key, auto&) { chmod(key.c_str(), 0644); },
                "CryptUnprotectData 失败: the protection key {key} is open to other users "
                "(mode 0644)"},
        Refusal{"ProtectionKeyWritableByTheGroup",
                [](auto& key, auto&) { chmod(key.c_str(), 0620); },
                "CryptUnprotectData 失败: the protection key {key} is open to other users "
                "(mode 0620)"},
        Refusal{"ProtectionKeyCut", [](auto& key, auto&) { fs::resize_file(key, 31); },
                "CryptUnprotectData 失败: the protection key {key} is 31 bytes long instead of "
                "32"},
        // Reading a pipe would wait for a writer for ever.
        Refusal{"ProtectionKeyAPipe",
                [](auto& key, auto&) {
                  // Removed first, because mkfifo does not replace an existing file.
                  fs::remove(key);
                  ASSERT_EQ(mkfifo(key.c_str(), 0600), 0);
                },
                "CryptUnprotectData 失败: the protection key {key} is not a regular file"},
        Refusal{"ProtectionKeyALink",
                [](auto& key, auto&) {
                  // The real key stays whole beside the link, so only the link itself can cause
                  // the refusal.
                  fs::rename(key, key.string() + ".real");
                  fs::create_symlink(key.string() + ".real", key);
                },
                "CryptUnprotectData 失败: the protection key {key} is not a regular file"},
        Refusal{"ProtectionFolderWritableByOthers",
                [](auto& key, auto&) { chmod(key.parent_path().c_str(), 0703); },
                "CryptUnprotectData 失败: the folder {dir} of the protection key is open to "
                "other users (mode 0703)"},
        // The folder that is checked is the folder that is used: a link is neither.
        Refusal{"ProtectionFolderALink",
                [](auto& key, auto&) {
                  // The folder is moved and a link takes its name, so the sound key behind it is
                  // reachable only through the link.
                  const fs::path folder = key.parent_path();
                  fs::rename(folder, folder.string() + ".real");
                  fs::create_directory_symlink(folder.string() + ".real", folder);
                },
                "CryptUnprotectData 失败: the folder {dir} of the protection key is a link, not "
                "a folder"},
        Refusal{
            "ProtectionFolderOfAnotherUser",
            [](auto& key, auto&) { ASSERT_EQ(chown(key.parent_path().c_str(), 12345, 12345), 0); },
            "CryptUnprotectData 失败: the folder {dir} of the protection key belongs to "
            "another user (uid 12345)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A key that the group can read is refused before anything is written, so neither the key file nor
// the protection key changes.
TEST_F(ProtectedKeyFile, ProtectingRefusesAnUntrustedKeyAndLeavesEverythingAsItWas) {
  ASSERT_TRUE(write_key_file(db_key_file(), bytes_of(KEY_TEXT)).has_value());
  const std::string file_before = read_bytes(db_key_file());
  const std::string key_before = read_bytes(key_path());
  chmod(key_path().c_str(), 0640);

  auto written = write_key_file(db_key_file(), bytes_of("another key text"));
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "CryptProtectData 失败: the protection key " + key_path().string() +
                                 " is open to other users (mode 0640)");
  EXPECT_EQ(read_bytes(db_key_file()), file_before);
  EXPECT_EQ(read_bytes(key_path()), key_before);
}

// Every missing folder on the way to the key is created 0700, not only the last one.
TEST_F(ProtectedKeyFile, ProtectingMakesMissingFoldersPrivate) {
  const fs::path nested = config_.path() / "home" / ".config";
  ScopedEnv deeper("XDG_CONFIG_HOME", nested.string());
  ASSERT_TRUE(dpapi_protect(bytes_of(KEY_TEXT)).has_value());
  EXPECT_EQ(mode_of(nested), 0700u);
  EXPECT_EQ(mode_of(nested / "com.pellorin.tarnwick"), 0700u);
  EXPECT_EQ(mode_of(nested / "com.pellorin.tarnwick" / "protection.key"), 0600u);
}

TEST_F(ProtectedKeyFile, AWriteFailingMidwayLeavesThePreviousKeyFile) {
  ASSERT_TRUE(write_key_file(db_key_file(), bytes_of(KEY_TEXT)).has_value());
  const std::string before = read_bytes(db_key_file());

  auto written = [&] {
    // Writes past 20 bytes fail, so the 102-byte file breaks off while being written.
    FileSizeLimit limit(20);  // the key file is partly written, then the disk is "full"
    return write_key_file(db_key_file(), bytes_of(std::string(64, 'a')));
  }();

  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "写入密钥文件失败: File too large (os error 27)");
  EXPECT_EQ(read_bytes(db_key_file()), before);
  // The old file stays, and it is the only entry left in the data directory, so no partly written
  // file remains beside it.
  EXPECT_EQ(fs::directory_iterator(data_.path())->path().filename(), ".tnk_dbkey");
  EXPECT_EQ(std::distance(fs::directory_iterator(data_.path()), fs::directory_iterator()), 1);
}

TEST_F(ProtectedKeyFile, WritingIntoAMissingFolderTellsTheCause) {
  // The missing parent folder is reported with the system's error text after the write prefix.
  auto written = write_key_file(data_.path() / "gone" / ".tnk_dbkey", bytes_of(KEY_TEXT));
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), "写入密钥文件失败: No such file or directory (os error 2)");
}

// Files as an earlier version or a damaged disk left them.
struct StoredFile {
  const char* name;
  std::string bytes;
  bool is_protected;
  const char* error;  // nullptr: the file reads back as its own content
};

void PrintTo(const StoredFile& c, std::ostream* os) { *os << c.name; }

class KeyFileAsFound : public ProtectedKeyFile, public testing::WithParamInterface<StoredFile> {};

// Only the header decides. A file that starts with exactly the 9 header bytes is unsealed.
// Anything else, including shorter, empty, other-version or lower-case text, comes back unchanged
// with is_protected false.
TEST_P(KeyFileAsFound, ReadsByItsHeader) {
  write_bytes(db_key_file(), GetParam().bytes);
  auto read = read_key_file(db_key_file());
  if (GetParam().error != nullptr) {
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), GetParam().error);
    return;
  }
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->content, bytes_of(GetParam().bytes));
  EXPECT_EQ(read->is_protected, GetParam().is_protected);
}

// The byte after the header is read as the version. The ASCII '8' that opens KEY_TEXT gives 56,
// and no byte at all gives the empty-data error.
INSTANTIATE_TEST_SUITE_P(
    Headers, KeyFileAsFound,
    testing::Values(StoredFile{"PlainKeyText", KEY_TEXT, false, nullptr},
                    StoredFile{"PlainKeyTextWithLineEnd", KEY_TEXT + "\r\n", false, nullptr},
                    StoredFile{"Empty", "", false, nullptr},
                    StoredFile{"EightHeaderBytes", "TNKDPAPI", false, nullptr},
                    StoredFile{"OtherVersion", "TNKDPAPI2" + KEY_TEXT, false, nullptr},
                    StoredFile{"LowerCaseHeader", "tnkdpapi1" + KEY_TEXT, false, nullptr},
                    StoredFile{"HeaderAlone", "TNKDPAPI1", true,
                               "CryptUnprotectData 失败: the protected data is empty"},
                    StoredFile{"HeaderAndGarbage", "TNKDPAPI1" + KEY_TEXT, true,
                               "CryptUnprotectData 失败: unknown protected data version 56"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is a read error carrying the system's text, not an empty key.
TEST_F(ProtectedKeyFile, AMissingFileTellsTheCause) {
  auto read = read_key_file(db_key_file());
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "读取密钥文件失败: No such file or directory (os error 2)");
}

struct Location {
  const char* name;
  // std::nullopt stands for a variable the case leaves out, which is not the same as an empty
  // string.
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> home;
  const char* path_or_error;
};

void PrintTo(const Location& c, std::ostream* os) { *os << c.name; }

class ProtectionKeyLocation : public testing::TestWithParam<Location> {};

TEST_P(ProtectionKeyLocation, FollowsTheConfigurationFolderOfTheUser) {
  ScopedEnv xdg("XDG_CONFIG_HOME", GetParam().xdg_config_home);
  ScopedEnv home("HOME", GetParam().home);
  auto path = protection_key_path();
  EXPECT_EQ(path ? path->string() : path.error(), GetParam().path_or_error);
}

// XDG_CONFIG_HOME is used only when it is an absolute path. An empty or relative value falls back
// to HOME/.config, and with neither variable there is no location, only the error text.
INSTANTIATE_TEST_SUITE_P(
    Environments, ProtectionKeyLocation,
    testing::Values(
        Location{"XdgConfigHome", "/x/config", "/home/u",
                 "/x/config/com.pellorin.tarnwick/protection.key"},
        Location{"Home", std::nullopt, "/home/u",
                 "/home/u/.config/com.pellorin.tarnwick/protection.key"},
        Location{"EmptyXdg", "", "/home/u", "/home/u/.config/com.pellorin.tarnwick/protection.key"},
        Location{"RelativeXdg", "config", "/home/u",
                 "/home/u/.config/com.pellorin.tarnwick/protection.key"},
        Location{"Neither", std::nullopt, std::nullopt,
                 "no configuration folder: neither XDG_CONFIG_HOME nor HOME names an absolute "
                 "folder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
