/*
 * Exercises how encrypted books are opened. open_encrypted creates or opens a SQLCipher file with
 * default settings, the schema and the seeded accounts. A wrong key or non-database content fails
 * with SQLite's "file is not a database" text and leaves the file as it was.
 * open_existing_encrypted opens only a file that is already there and adds no schema, and
 * open_in_memory builds the same schema with no file. is_plaintext_database sorts files into plain
 * SQLite, other content, or a read error.
 */
#include "db/database.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/sql.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick {
namespace {

TEST(OpenEncrypted, CreatesASqlcipher4DefaultFormatFile) {
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  ASSERT_TRUE(open_encrypted(path, TEST_KEY).has_value());

  auto unkeyed = Connection::open(path);
  ASSERT_TRUE(unkeyed.has_value());
  // Without a key, the encrypted first page reads as random bytes, so the catalogue query and the
  // program-table query fail the same way.
  EXPECT_EQ(query_value(*unkeyed, "SELECT count(*) FROM sqlite_master"),
            "error: file is not a database");
  EXPECT_EQ(query_value(*unkeyed, "SELECT * FROM accounts"), "error: file is not a database");

  // The key alone, with no other cipher setting, opens it: SQLCipher 4's defaults.
  auto keyed = Connection::open(path);
  // The x'…' form hands TEST_KEY to SQLCipher as hex key bytes, and this keyed read works with no
  // other cipher setting.
  execute(*keyed, "PRAGMA key = \"x'" + TEST_KEY + "'\";");
  EXPECT_EQ(query_value(*keyed, "SELECT count(*) FROM accounts"), "15");
  EXPECT_EQ(query_value(*keyed, "PRAGMA cipher_page_size"), "4096");
  EXPECT_EQ(query_value(*keyed, "PRAGMA cipher_hmac_algorithm"), "HMAC_SHA512");
  EXPECT_EQ(query_value(*keyed, "PRAGMA cipher_kdf_algorithm"), "PBKDF2_HMAC_SHA512");
  EXPECT_EQ(query_value(*keyed, "PRAGMA foreign_keys"), "1");

  // SQLCipher 3's settings cannot read it.
  auto legacy = Connection::open(path);
  // The compatibility setting comes after the key, so the key is read with SQLCipher 3's page
  // size, KDF and HMAC settings, which do not match this file.
  execute(*legacy, "PRAGMA key = \"x'" + TEST_KEY + "'\"; PRAGMA cipher_compatibility = 3;");
  EXPECT_EQ(query_value(*legacy, "SELECT count(*) FROM sqlite_master"),
            "error: file is not a database");

  EXPECT_EQ(std::filesystem::file_size(path) % 4096, 0u);
  // Plain SQLite files begin with this text, so it must appear nowhere in the encrypted file.
  EXPECT_EQ(read_bytes(path).find("SQLite format 3"), std::string::npos);
}

TEST(OpenEncrypted, ReopensWithTheSameKeyAndKeepsTheData) {
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  {
    auto db = open_encrypted(path, TEST_KEY);
    ASSERT_TRUE(db.has_value());
    // The inner scope drops the first books before the second open, so the row must have reached
    // the file.
    execute(*db->conn.lock().value(), "INSERT INTO transactions (date, memo) VALUES ('2025-01-02', 'kept')");
  }
  auto again = open_encrypted(path, TEST_KEY);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(query_value(*again->conn.lock().value(), "SELECT memo FROM transactions"), "kept");
}

TEST(OpenEncrypted, AWrongKeyFailsAtTheKeyCheckAndLeavesTheFileUnchanged) {
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  ASSERT_TRUE(open_encrypted(path, TEST_KEY).has_value());
  const std::string before = read_bytes(path);

  // OTHER_KEY is not the key that created the file, so the first read of the schema fails.
  auto opened = open_encrypted(path, OTHER_KEY);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), "file is not a database");
  EXPECT_EQ(read_bytes(path), before);
}

TEST(OpenEncrypted, FailsOnAPlaintextDatabaseAndOnOtherContent) {
  TempDir dir;
  const std::string plain = dir.file("plain.db");
  {
    auto conn = Connection::open(plain);
    execute(*conn, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
  }
  const std::string text = dir.file("notes.txt");
  write_bytes(text, std::string(8192, 'x'));

  // A plain SQLite file and 8192 bytes of text both fail with the same text as a wrong key, so
  // callers cannot tell these cases apart by the error.
  for (const auto& path : {plain, text}) {
    auto opened = open_encrypted(path, TEST_KEY);
    ASSERT_FALSE(opened.has_value()) << path;
    EXPECT_EQ(opened.error(), "file is not a database");
  }
}

TEST(OpenEncrypted, DoublesDoubleQuotesInTheKeyText) {
  // A key text edited by hand cannot break out of the key statement.
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  const std::string odd_key = "ab\"; DROP TABLE accounts; --";
  ASSERT_TRUE(open_encrypted(path, odd_key).has_value());
  // The first open created the file with the odd key. The second open succeeds only if the quote
  // was doubled the same way both times, and the 15 accounts show that the DROP TABLE text never
  // ran.
  auto again = open_encrypted(path, odd_key);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(query_value(*again->conn.lock().value(), "SELECT count(*) FROM accounts"), "15");
}

TEST(OpenEncrypted, RefusesAPathHoldingAZeroCharacter) {
  // The length argument keeps the zero character in the path; the error names its position, 1,
  // right after the "a".
  auto opened = open_encrypted(std::string("a\0b", 3), TEST_KEY);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), "nul byte found in provided data at position: 1");
}

// Books that are there open as they are; a file that is gone is not made, and an empty
// one is given no schema.
TEST(OpenExistingEncrypted, OpensOnlyWhatIsThereAndWritesNothing) {
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  ASSERT_TRUE(open_encrypted(path, TEST_KEY).has_value());
  const std::string before = read_bytes(path);
  // The bytes are compared after this open to show that opening existing books writes no schema or
  // seed rows.
  auto books = open_existing_encrypted(path, TEST_KEY);
  ASSERT_TRUE(books.has_value()) << books.error();
  EXPECT_EQ(query_value(*books->conn.lock().value(), "SELECT count(*) FROM accounts"), "15");
  EXPECT_EQ(read_bytes(path), before);

  const std::string gone = dir.file("gone.db");
  auto missing = open_existing_encrypted(gone, TEST_KEY);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(gone));

  const std::string empty = dir.file("empty.db");
  write_bytes(empty, "");
  // An empty file opens as a new database but stays empty, because no schema is added.
  auto unschemed = open_existing_encrypted(empty, TEST_KEY);
  ASSERT_TRUE(unschemed.has_value()) << unschemed.error();
  EXPECT_EQ(query_value(*unschemed->conn.lock().value(), "SELECT count(*) FROM accounts"),
            "error: no such table: accounts");
  EXPECT_EQ(read_bytes(empty), "");
}

TEST(OpenInMemory, HoldsTheSchemaAndSeedWithoutAFile) {
  auto db = open_in_memory();
  ASSERT_TRUE(db.has_value());
  auto conn = db->conn.lock().value();
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM accounts"), "15");
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM institutions"), "149");
  EXPECT_EQ(query_value(*conn, "PRAGMA foreign_keys"), "1");
}

TEST(IsPlaintextDatabase, TellsPlainSqliteFromEverythingElse) {
  TempDir dir;
  const std::string plain = dir.file("plain.db");
  {
    auto conn = Connection::open(plain);
    execute(*conn, "CREATE TABLE t (x)");
  }
  const std::string empty = dir.file("empty.db");
  write_bytes(empty, "");
  const std::string other = dir.file("other.db");
  write_bytes(other, std::string(4096, '\x5a'));
  const std::string encrypted = dir.file("encrypted.db");
  ASSERT_TRUE(open_encrypted(encrypted, TEST_KEY).has_value());

  const std::string pipe = dir.file("pipe.db");
  // A named pipe is refused as not a regular file.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string folder = dir.file("folder.db");
  std::filesystem::create_directory(folder);

  EXPECT_EQ(is_plaintext_database(plain), true);
  // An empty file counts as plaintext, because SQLite would open it as a new, empty database.
  EXPECT_EQ(is_plaintext_database(empty), true);
  EXPECT_EQ(is_plaintext_database(other), false);
  EXPECT_EQ(is_plaintext_database(encrypted), false);
  // What cannot be read is neither.
  EXPECT_EQ(is_plaintext_database(dir.file("missing/x.db")),
            Result<bool>(fail("No such file or directory (os error 2)")));
  EXPECT_EQ(is_plaintext_database(pipe), Result<bool>(fail("Not a regular file")));
  EXPECT_EQ(is_plaintext_database(folder), Result<bool>(fail("Is a directory (os error 21)")));
}

}  // namespace
}  // namespace tarnwick
