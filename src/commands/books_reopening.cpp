#include "commands/books_reopening.hpp"

#include <string>

#include "app/books_messages.hpp"
#include "app/data_directory.hpp"
#include "crypto/key_files.hpp"
#include "crypto/protected_key_file.hpp"
#include "db/database.hpp"

namespace tarnwick {

Status reopen_books_whose_cipher_failed(const std::filesystem::path& data_dir, Connection& conn) {
  if (!conn.on_file() || !conn.cipher_failed()) return {};
  const std::filesystem::path key_path = data_dir / DB_KEY_FILE;
  auto key_file = read_key_file(key_path);
  if (!key_file) return fail(unreadable_key_message(key_file.error()));
  const std::string key_text = database_key_text_in(text_of(key_file->content));
  if (key_text.empty()) return fail(empty_key_message(key_path));
  const std::string db_path = database_path(data_dir);
  // The start's probe tells a file it cannot read; one that is gone fails the open below.
  if (auto probed = probe_books_file(db_path); !probed) {
    return fail(unreadable_books_message(probed.error()));
  }
  auto books = open_existing_encrypted(db_path, key_text);
  if (!books) return fail(unopenable_books_message(books.error()));
  conn = std::move(*books->conn.lock_or_stop("Database Mutex poisoned"));
  return {};
}

}  // namespace tarnwick
