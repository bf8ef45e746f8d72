#include "commands/books_reopening.hpp"

#include <string>

#include "app/books_messages.hpp"
#include "app/data_directory.hpp"
#include "crypto/key_files.hpp"
#include "crypto/key_journal.hpp"
#include "crypto/protected_key_file.hpp"
#include "db/database.hpp"

namespace tarnwick {
namespace {

// Where a start would make books of its own (in memory without a key, a new file without
// books) or migrate plaintext ones, the user's encrypted books are not there to be opened.
std::string missing_key_message(const std::filesystem::path& key_path) {
  return "数据库密钥文件不存在：" + key_path.string();
}

std::string missing_books_message(const std::string& db_path) {
  return "数据库文件不存在：" + db_path;
}

std::string plaintext_books_message(const std::string& db_path) {
  return "数据库文件未加密：" + db_path;
}

}  // namespace

Status reopen_books_whose_cipher_failed(const std::filesystem::path& data_dir, Connection& conn) {
  if (!conn.on_file() || !conn.cipher_failed()) return {};
  const std::filesystem::path key_path = data_dir / DB_KEY_FILE;
  // A key that cannot be told there or not is read all the same, and fails with its cause.
  if (auto there = key_file_exists_in_force(key_path); there && !*there) {
    return fail(missing_key_message(key_path));
  }
  auto key_file = read_key_file(key_path);
  if (!key_file) return fail(unreadable_key_message(key_file.error()));
  const std::string key_text = database_key_text_in(text_of(key_file->content));
  if (key_text.empty()) return fail(empty_key_message(key_path));
  const std::string db_path = database_path(data_dir);
  auto probed = probe_books_file(db_path);
  if (!probed) return fail(unreadable_books_message(probed.error()));
  if (*probed == BooksFile::missing) return fail(missing_books_message(db_path));
  if (*probed == BooksFile::plaintext) return fail(plaintext_books_message(db_path));
  auto books = open_existing_encrypted(db_path, key_text);
  if (!books) return fail(unopenable_books_message(books.error()));
  conn = std::move(*books->conn.lock_or_stop("Database Mutex poisoned"));
  return {};
}

}  // namespace tarnwick
