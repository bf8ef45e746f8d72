#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/guarded.hpp"
#include "base/result.hpp"
#include "db/sqlite.hpp"

namespace tarnwick {

// The one connection of the program, behind the database lock.
struct Database {
  Guarded<Connection> conn;
};

// Opens (or creates) the encrypted file with the 64-digit database key text as a raw
// key, checks the key and makes sure of the schema. Errors are the engine's messages.
Result<Database> open_encrypted(const std::string& path, std::string_view key);
// Opens encrypted books that are already there and checks the key; nothing is created or
// written, so a file that has gone, or holds no books, is never made into new books.
Result<Database> open_existing_encrypted(const std::string& path, std::string_view key);
// The unkeyed in-memory database used until the first password is set.
Result<Database> open_in_memory();
// Whether the file reads as SQLite without a key. Callers ask only about existing files.
// An error, the cause, when that cannot be told: the file cannot be read, or what stands
// there is no regular file.
Result<bool> is_plaintext_database(const std::string& path);

// What stands at the books' path: encrypted books are whatever the engine cannot read
// without a key. An error, "{path}: {cause}", when that cannot be told.
enum class BooksFile { missing, plaintext, encrypted };
Result<BooksFile> probe_books_file(const std::string& path);
// Encrypts a plaintext database in place through the copy path + ".enc"; a copy left from
// an earlier migration goes first.
Status migrate_to_encrypted(const std::string& path, std::string_view key);
// The migration's two halves: the encrypted copy made at the copy path, where its caller
// has removed any earlier one; then the copy renamed over the file.
std::string migration_copy_path(const std::string& path);
// Removes the copy, ignoring every failure (a missing copy included).
void remove_migration_copy(const std::string& path);
Status export_encrypted_copy(const std::string& path, std::string_view key);
Status put_copy_in_place(const std::string& path);

// The program's tables, the late account columns and, in a new database, the seed data.
Status init_schema(Database& db);
Result<std::int64_t> count_institutions(Connection& conn);

}  // namespace tarnwick
