/*
 * Tests migrate_to_encrypted, which turns a plaintext SQLite file into an encrypted one at the
 * same path, using a copy beside it at path plus ".enc". A successful run keeps every table and
 * row and leaves no copy behind. A stale copy is removed first. A failed export or open returns an
 * error with a fixed prefix and leaves the plaintext file untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "db/database.hpp"
#include "support/sql.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick {
namespace {

// A plaintext database as an earlier version left it: the program's tables with rows.
void make_plaintext_ledger(const std::string& path) {
  // accounts has only its first seven columns, and notes is not one of the program's tables, so
  // the migration must carry over tables it does not know.
  auto conn = Connection::open(path);
  ASSERT_TRUE(conn.has_value());
  execute(*conn,
          "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL UNIQUE,"
          " name TEXT NOT NULL, type TEXT NOT NULL, parent_id INTEGER, is_active INTEGER NOT NULL"
          " DEFAULT 1, created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')));"
          "INSERT INTO accounts (code, name, type) VALUES ('1000', 'Cash', 'asset'),"
          " ('4000', 'Salary', 'income');"
          "CREATE TABLE notes (body TEXT);"
          "INSERT INTO notes VALUES ('first'), ('second'), ('third');");
}

// The folder names hold single and double quotes, and each must migrate just like a plain name.
class Migration : public testing::TestWithParam<const char*> {};

TEST_P(Migration, EncryptsInPlaceAndKeepsEveryRow) {
  TempDir dir;
  const auto folder = dir.path() / GetParam();
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "tarnwick.db").string();
  make_plaintext_ledger(path);

  auto migrated = migrate_to_encrypted(path, TEST_KEY);
  ASSERT_TRUE(migrated.has_value()) << migrated.error();
  EXPECT_FALSE(std::filesystem::exists(path + ".enc"));
  EXPECT_EQ(is_plaintext_database(path), false);

  auto db = open_encrypted(path, TEST_KEY);
  ASSERT_TRUE(db.has_value()) << db.error();
  auto conn = db->conn.lock().value();
  EXPECT_EQ(query_value(*conn, "SELECT group_concat(body, ',') FROM notes"), "first,second,third");
  EXPECT_EQ(query_value(*conn, "SELECT group_concat(code || name, ',') FROM accounts ORDER BY id"),
            "1000Cash,4000Salary");
  // Accounts were not empty, so no default chart was added; the late columns were.
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM accounts"), "2");
  // The 7 old columns plus the 3 added later give 10, the same count as in a new database.
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM pragma_table_info('accounts')"), "10");
}

INSTANTIATE_TEST_SUITE_P(Folders, Migration, testing::Values("plain", "O'Brien", "a''b \"q\""));

TEST(MigrationCopy, AStaleCopyIsDeletedFirst) {
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  make_plaintext_ledger(path);
  // The leftover text file sits where the copy goes, so the migration succeeds only if that file
  // is removed before the export.
  write_bytes(path + ".enc", "left over from a failed run");

  ASSERT_TRUE(migrate_to_encrypted(path, TEST_KEY).has_value());
  auto db = open_encrypted(path, TEST_KEY);
  ASSERT_TRUE(db.has_value()) << db.error();
  EXPECT_EQ(query_value(*db->conn.lock().value(), "SELECT count(*) FROM notes"), "3");
}

TEST(MigrationCopy, AFailedExportLeavesThePlaintextFileUnchanged) {
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  make_plaintext_ledger(path);
  const std::string before = read_bytes(path);
  // A folder at the copy path cannot be deleted or attached.
  std::filesystem::create_directories(path + ".enc/blocker");

  // The blocker child keeps the folder non-empty, so the folder cannot be removed and the export
  // fails before the original is touched.
  auto migrated = migrate_to_encrypted(path, TEST_KEY);
  ASSERT_FALSE(migrated.has_value());
  EXPECT_TRUE(migrated.error().starts_with("加密迁移失败: ")) << migrated.error();
  EXPECT_EQ(read_bytes(path), before);
  EXPECT_EQ(is_plaintext_database(path), true);
}

TEST(MigrationCopy, AnUnopenableDatabaseIsReportedAsSuch) {
  TempDir dir;
  // The parent folder does not exist, so opening the source fails and no copy is made beside it.
  const std::string path = (dir.path() / "missing" / "tarnwick.db").string();
  auto migrated = migrate_to_encrypted(path, TEST_KEY);
  ASSERT_FALSE(migrated.has_value());
  EXPECT_EQ(migrated.error(), "打开待迁移库失败: unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(path + ".enc"));
}

}  // namespace
}  // namespace tarnwick
