/*
 * Checks init_app_state against a temporary data directory. It covers where the data folder lies
 * and whether the books open in memory, are created, or are encrypted in place with the stored
 * key. It covers how a legacy plain key file is rewritten protected and which leftovers of
 * cut-short writes are removed. Death tests check that each failure to read, migrate or trust a
 * file exits with code 1 and a fixed message. Each test first builds the files it needs, then
 * calls init_app_state.
 */
#include "app/init_app_state.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>

#include "app/data_directory.hpp"
#include "support/data_dir.hpp"
#include "support/death_pattern.hpp"
#include "support/sql.hpp"

namespace tarnwick {
namespace {

// Holds the connection's lock only for this one query, so calls can follow each other and the
// AppState can be destroyed afterwards.
std::string sql_value(AppState& app, const std::string& sql) {
  auto conn = app.db.conn.lock();
  return query_value(**conn, sql);
}

class InitAppState : public DataDirTest {
 protected:
  // An unencrypted database with a marker row in `kept`, so later checks can see the same row
  // survive encryption.
  void make_plaintext_books() {
    std::filesystem::create_directories(dir());
    auto conn = Connection::open(db_path());
    ASSERT_TRUE(conn.has_value());
    execute(*conn, "CREATE TABLE kept (note TEXT); INSERT INTO kept VALUES ('from before')");
  }
  // Only the success of opening an encrypted database with this key is checked; the result is
  // dropped at once.
  void make_encrypted_books(const std::string& key) {
    std::filesystem::create_directories(dir());
    ASSERT_TRUE(open_encrypted(db_path(), key).has_value());
  }
  // Goes through the same key file writer the program reads, unlike the raw write that stands for
  // a legacy plain key file.
  void store_key(const std::string& key) {
    std::filesystem::create_directories(dir());
    ASSERT_TRUE(write_key_file(file(".tnk_dbkey"), bytes_of(key)).has_value());
  }
};

// With no stored key the crypto stays locked and the books live in memory, seeded with 15
// accounts. An old plaintext file is neither opened nor changed, byte for byte.
TEST_F(InitAppState, AFirstRunKeepsItsBooksInMemoryAndLeavesAnOldFileAlone) {
  make_plaintext_books();
  const std::string before = read("tarnwick.db");
  AppState app = init_app_state();
  EXPECT_EQ(app.data_dir, dir());
  EXPECT_FALSE(app.crypto.is_unlocked());
  // An empty file column for the main database is how SQLite reports an in-memory database.
  EXPECT_EQ(sql_value(app, "SELECT file FROM pragma_database_list WHERE name = 'main'"), "");
  EXPECT_EQ(sql_value(app, "SELECT COUNT(*) FROM accounts"), "15");
  EXPECT_EQ(read("tarnwick.db"), before);
  EXPECT_EQ(is_plaintext_database(db_path()), true);
}

TEST_F(InitAppState, CreatesTheDataDirectoryPrivateToTheUser) {
  AppState app = init_app_state();
  struct stat info;
  ASSERT_EQ(::stat(dir().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // Masking with 0777 drops the file-type bits, so 0700 means only the owner may read, write and
  // enter the folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

struct FolderCase {
  const char* name;
  std::optional<std::string> data_home;
  std::optional<std::string> home;
  std::string expected;
};

// Lets gtest print just the case name when a parameterised case fails.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class DataDirectory : public testing::TestWithParam<FolderCase> {};

TEST_P(DataDirectory, IsTheLocalDataFolderWithTheIdentifierOrTheCurrentDirectory) {
  const auto& c = GetParam();
  ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
  ScopedEnv home("HOME", c.home);
  EXPECT_EQ(data_directory(), c.expected);
}

// XDG_DATA_HOME counts only when set, absolute and non-empty; "data" with HOME /home/u gives
// /home/u/.local/share plus the identifier. A HOME that is unset or relative falls back to the
// current directory.
INSTANTIATE_TEST_SUITE_P(Cases, DataDirectory,
                         testing::Values(FolderCase{"data home", "/x/data", "/home/u",
                                                    "/x/data/com.pellorin.tarnwick"},
                                         FolderCase{"home", std::nullopt, "/home/u",
                                                    "/home/u/.local/share/com.pellorin.tarnwick"},
                                         FolderCase{"relative data home", "data", "/home/u",
                                                    "/home/u/.local/share/com.pellorin.tarnwick"},
                                         FolderCase{"empty data home", "", "/home/u",
                                                    "/home/u/.local/share/com.pellorin.tarnwick"},
                                         FolderCase{"neither", std::nullopt, std::nullopt, "."},
                                         FolderCase{"relative home", std::nullopt, "u", "."}));

// The legacy file's key ends in "\r\n". The books open with the trimmed text, yet the rewritten
// protected file keeps the content unchanged, line ending included.
TEST_F(InitAppState, ALegacyPlainKeyFileIsSavedProtectedAndItsTrimmedTextOpensTheBooks) {
  make_encrypted_books(TEST_KEY);
  write(".tnk_dbkey", bytes_of(TEST_KEY + "\r\n"));
  AppState app = init_app_state();
  EXPECT_EQ(sql_value(app, "SELECT COUNT(*) FROM accounts"), "15");
  // A protected key file is recognised by its leading marker.
  EXPECT_TRUE(read(".tnk_dbkey").starts_with("TNKDPAPI1"));
  auto saved = read_key_file(file(".tnk_dbkey"));
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(saved->is_protected);
  EXPECT_EQ(std::string(saved->content.begin(), saved->content.end()), TEST_KEY + "\r\n");
}

// The first start encrypts the plaintext books and leaves no .enc copy behind. The second start
// opens the encrypted file without rewriting it, which the unchanged bytes show.
TEST_F(InitAppState, APlaintextDatabaseIsEncryptedInPlaceOnce) {
  make_plaintext_books();
  store_key(TEST_KEY);
  {
    AppState app = init_app_state();
    EXPECT_EQ(sql_value(app, "SELECT note FROM kept"), "from before");
    EXPECT_EQ(sql_value(app, "SELECT COUNT(*) FROM accounts"), "15");
  }
  EXPECT_EQ(is_plaintext_database(db_path()), false);
  EXPECT_FALSE(exists("tarnwick.db.enc"));
  const std::string encrypted = read("tarnwick.db");
  AppState again = init_app_state();
  EXPECT_EQ(sql_value(again, "SELECT note FROM kept"), "from before");
  EXPECT_EQ(read("tarnwick.db"), encrypted);
}

// The braces destroy the AppState before the file is reopened here with the key. That reopening
// proves the new database was encrypted with the stored key and seeded with 15 accounts and 149
// institutions.
TEST_F(InitAppState, AMissingDatabaseIsCreatedWithTheStoredKey) {
  store_key(TEST_KEY);
  { AppState app = init_app_state(); }
  auto reopened = open_encrypted(db_path(), TEST_KEY);
  ASSERT_TRUE(reopened.has_value()) << reopened.error();
  auto conn = reopened->conn.lock();
  EXPECT_EQ(query_value(**conn, "SELECT COUNT(*) FROM accounts"), "15");
  EXPECT_EQ(query_value(**conn, "SELECT COUNT(*) FROM institutions"), "149");
}

// A set-up cut short may leave its copy of the books, as large as they are; once the
// books stand in their place it has served.
TEST_F(InitAppState, RemovesAStaleMigrationCopyOnceTheBooksAreInPlace) {
  make_encrypted_books(TEST_KEY);
  store_key(TEST_KEY);
  // A byte copy of the good books beside them stands for a set-up cut short after its copy was
  // made.
  std::filesystem::copy_file(db_path(), db_path() + ".enc");
  AppState app = init_app_state();
  EXPECT_EQ(sql_value(app, "SELECT COUNT(*) FROM accounts"), "15");
  EXPECT_FALSE(exists("tarnwick.db.enc"));
}

// A crash between a key file's temporary copy and its rename leaves the copy; nothing
// but the writer's own names is touched.
TEST_F(InitAppState, RemovesTheKeyWritersLeftoversAndNothingElse) {
  const auto key_folder = config_home() / BUNDLE_IDENTIFIER;
  std::filesystem::create_directories(dir());
  std::filesystem::create_directories(key_folder);
  // Only a writer's own file name followed by ".tmp-" and exactly six letters or digits counts as
  // a leftover.
  const std::vector<std::filesystem::path> leftovers = {
      dir() / ".tnk_salt.tmp-a1B2c3", dir() / ".tnk_dbkey.tmp-ZZZZZZ",
      dir() / ".tnk_journal.tmp-000000", key_folder / "protection.key.tmp-Qw3rTy"};
  // Each name differs by one thing: five or seven characters, an underscore, a base name that is
  // no key file, or a key file name in the other folder.
  const std::vector<std::filesystem::path> others = {
      dir() / ".tnk_salt.tmp-a1B2c",       dir() / ".tnk_salt.tmp-a1B2c34",
      dir() / ".tnk_salt.tmp-a1B2c_",      dir() / "tarnwick.db.tmp-a1B2c3",
      dir() / "notes.tmp-a1B2c3",          dir() / ".tnk_salt.bak",
      key_folder / "other.key.tmp-Qw3rTy", dir() / "protection.key.tmp-Qw3rTy"};
  for (const auto& path : leftovers) write_bytes(path, "x");
  for (const auto& path : others) write_bytes(path, "x");

  AppState app = init_app_state();
  for (const auto& path : leftovers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const auto& path : others) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

// What a crash or a damaged disk left beside working key files never takes their place.
TEST_F(InitAppState, AnEmptyOrGarbageLeftoverNeverReplacesWorkingKeyFiles) {
  prepare_set_up(true);
  // Snapshot of the .tnk_ files by content. .pending files are left out because the leftovers
  // below include one.
  auto key_files = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir())) {
      if (entry.path().filename().string().starts_with(".tnk_") &&
          entry.path().extension() != ".pending") {
        files[entry.path().filename()] = read_bytes(entry.path());
      }
    }
    return files;
  };
  const auto before = key_files();
  const std::pair<const char*, std::string> leftovers[] = {
      {".tnk_salt.pending", ""},
      {".tnk_salt.pending", "not a salt"},
      {".tnk_journal", ""},
      {".tnk_journal", "TNKJRNL1 and then nothing that holds together"},
  };
  // The same name is written twice, first empty, then with garbage. After each start every key
  // file must match the snapshot.
  for (const auto& [name, content] : leftovers) {
    SCOPED_TRACE(name + (" holding " + testing::PrintToString(content)));
    write_bytes(dir() / name, content);
    { AppState app = init_app_state(); }
    EXPECT_EQ(key_files(), before);
  }
}

using InitAppStateDeathTest = InitAppState;

TEST_F(InitAppStateDeathTest, StopsOnAKeyFileOfBlanks) {
  // Space, newline, tab and the ideographic space U+3000 all count as blank, so trimming leaves
  // nothing.
  write(".tnk_dbkey", bytes_of(" \n\t\u3000"));
  EXPECT_EXIT(init_app_state(), testing::ExitedWithCode(1),
              literally("数据库密钥文件为空：" + file(".tnk_dbkey")));
}

// A wrong key stops the start without writing to the books, as the unchanged bytes show.
TEST_F(InitAppStateDeathTest, StopsOnAKeyThatDoesNotFitAndLeavesTheBooksAsTheyWere) {
  make_encrypted_books(TEST_KEY);
  store_key(OTHER_KEY);
  const std::string before = read("tarnwick.db");
  EXPECT_EXIT(init_app_state(), testing::ExitedWithCode(1),
              literally("无法打开加密数据库（密钥不匹配或数据库损坏）: file is not a database"));
  EXPECT_EQ(read("tarnwick.db"), before);
}

TEST_F(InitAppStateDeathTest, StopsOnAKeyFileThatCannotBeRead) {
  // A folder in the key file's place makes the read fail with the OS error for a directory.
  std::filesystem::create_directories(dir() / ".tnk_dbkey");
  EXPECT_EXIT(init_app_state(), testing::ExitedWithCode(1),
              literally("数据库密钥存在但无法读取：读取密钥文件失败: Is a directory (os error "
                        "21)（请勿删除数据目录）"));
}

TEST_F(InitAppStateDeathTest, StopsOnAProtectedKeyFileThatDoesNotOpen) {
  store_key(TEST_KEY);
  // Keeping only the first 20 bytes leaves the protected format's prefix unopenable. The pattern
  // then accepts any cause after the fixed start.
  write(".tnk_dbkey", bytes_of(read(".tnk_dbkey").substr(0, 20)));
  EXPECT_EXIT(init_app_state(), testing::ExitedWithCode(1),
              "^" + literally("数据库密钥存在但无法读取：CryptUnprotectData 失败: ") +
                  ".*（请勿删除数据目录）");
}

TEST_F(InitAppStateDeathTest, StopsWhenThePlaintextBooksCannotBeMigrated) {
  make_plaintext_books();
  store_key(TEST_KEY);
  // A non-empty folder where the migration's .enc copy would go blocks it. The plaintext file must
  // still be plaintext afterwards.
  std::filesystem::create_directories(dir() / "tarnwick.db.enc" / "in the way");
  EXPECT_EXIT(init_app_state(), testing::ExitedWithCode(1),
              "^" + literally("明文库加密迁移失败：加密迁移失败: "));
  EXPECT_EQ(is_plaintext_database(db_path()), true);
}

TEST_F(InitAppStateDeathTest, StopsOnBooksThatCannotBeRead) {
  store_key(TEST_KEY);
  // A FIFO at the database path is refused as not a regular file. The second case swaps it for a
  // non-empty folder.
  ASSERT_EQ(mkfifo(db_path().c_str(), 0600), 0);
  EXPECT_EXIT(init_app_state(), testing::ExitedWithCode(1),
              literally("无法读取数据库文件：" + db_path() + ": Not a regular file"));
  std::filesystem::remove(db_path());
  std::filesystem::create_directories(db_path() + "/x");
  EXPECT_EXIT(init_app_state(), testing::ExitedWithCode(1),
              literally("无法读取数据库文件：" + db_path() + ": Is a directory (os error 21)"));
}

TEST_F(InitAppStateDeathTest, StopsWhenTheDataDirectoryIsNoFolder) {
  std::filesystem::create_directories(dir().parent_path());
  // A plain file where the data folder should be makes locking the folder fail with the OS error
  // for "not a directory".
  write_bytes(dir(), "not a folder");
  EXPECT_EXIT(init_app_state(), testing::ExitedWithCode(1),
              literally("无法锁定数据目录：" + dir().string() + ": Not a directory (os error 20)"));
}

// A protection key that is no plain private file of the user's stops the start at once.
struct UntrustedProtectionKey {
  const char* name;
  // Run after store_key has created a working protection key, to change the key or its folder.
  std::function<void(const std::filesystem::path& key)> spoil;
  // The '@' stands for the key's path, or for its folder's when the message starts with "the
  // folder".
  const char* cause;
};

void PrintTo(const UntrustedProtectionKey& c, std::ostream* out) { *out << c.name; }

class StartWithAProtectionKey : public InitAppState,
                                public testing::WithParamInterface<UntrustedProtectionKey> {};

TEST_P(StartWithAProtectionKey, ThatIsNotTrustedStops) {
  store_key(TEST_KEY);
  const auto key = config_home() / BUNDLE_IDENTIFIER / "protection.key";
  GetParam().spoil(key);
  std::string cause = GetParam().cause;
  auto at = cause.find('@');
  // For example "the protection key @ is not a regular file" becomes that text with the key's full
  // path in place of '@'.
  cause.replace(at, 1, cause.starts_with("the folder") ? key.parent_path().string() : key.string());
  EXPECT_EXIT(init_app_state(), testing::ExitedWithCode(1),
              literally("数据库密钥存在但无法读取：CryptUnprotectData 失败: " + cause +
                        "（请勿删除数据目录）"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartWithAProtectionKey,
    testing::Values(
        UntrustedProtectionKey{"pipe",
                               [](const auto& key) {
                                 std::filesystem::remove(key);
                                 // The FIFO keeps the owner-only mode 0600, so only its file type
                                 // makes it untrusted.
                                 ASSERT_EQ(mkfifo(key.c_str(), 0600), 0);
                               },
                               "the protection key @ is not a regular file"},
        UntrustedProtectionKey{"link",
                               [](const auto& key) {
                                 // The link points at the real key, whose content still opens the
                                 // key. It is refused only because the key path itself is a link.
                                 std::filesystem::rename(key, key.string() + ".real");
                                 std::filesystem::create_symlink(key.string() + ".real", key);
                               },
                               "the protection key @ is not a regular file"},
        UntrustedProtectionKey{"linked_folder",
                               [](const auto& key) {
                                 // The folder is moved aside and a link to it takes its place, so
                                 // the key is still reachable through a linked folder.
                                 const auto folder = key.parent_path();
                                 std::filesystem::rename(folder, folder.string() + ".real");
                                 std::filesystem::create_directory_symlink(
                                     folder.string() + ".real", folder);
                               },
                               "the folder @ of the protection key is a link, not a "
                               "folder"},
        UntrustedProtectionKey{"open_folder",
                               [](const auto& key) { chmod(key.parent_path().c_str(), 0777); },
                               "the folder @ of the protection key is open to other users (mode "
                               "0777)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
