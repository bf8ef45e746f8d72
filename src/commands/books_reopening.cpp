#include "commands/books_reopening.hpp"

#include "app/data_directory.hpp"
#include "crypto/key_files.hpp"
#include "crypto/protected_key_file.hpp"
#include "db/database.hpp"

namespace tarnwick {

void reopen_books_whose_cipher_failed(const std::filesystem::path& data_dir, Connection& conn) {
  if (!conn.on_file() || !conn.cipher_failed()) return;
  auto key_file = read_key_file(data_dir / DB_KEY_FILE);
  if (!key_file) return;
  auto books =
      open_encrypted(database_path(data_dir), database_key_text_in(text_of(key_file->content)));
  if (!books) return;
  auto fresh = books->conn.lock();
  if (fresh) conn = std::move(**fresh);
}

}  // namespace tarnwick
