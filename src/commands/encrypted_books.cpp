#include "commands/encrypted_books.hpp"

#include <optional>
#include <string>

#include "app/data_directory.hpp"
#include "commands/master_key_files.hpp"
#include "commands/state_frame.hpp"
#include "crypto/posix_file.hpp"
#include "db/database.hpp"

namespace tarnwick {
namespace {

Result<Database> open_books(const std::string& path, const std::string& key_text) {
  auto opened = open_encrypted(path, key_text);
  if (!opened) return fail("创建加密数据库失败: " + opened.error());
  return opened;
}

Result<BooksFile> probe_books(const std::string& db_path) {
  auto books = probe_books_file(db_path);
  if (!books) return fail("读取文件失败: " + books.error());
  return books;
}

// Makes the books ready for the key before it is committed. Encrypted books are opened
// with it, which proves it is theirs. New or plaintext books are made as an encrypted
// copy beside the file, opened once with the key; the copy takes the file's place only
// once the key is in force, so encrypted books never stand without their key. Nothing
// when the copy waits.
Result<std::optional<Database>> ready_books(const std::string& db_path,
                                            const std::string& key_text) {
  const BooksFile books = TRY(probe_books(db_path));
  if (books == BooksFile::encrypted) return std::optional(TRY(open_books(db_path, key_text)));
  auto copied = [&]() -> Status {
    if (books == BooksFile::plaintext) {
      TRY(export_encrypted_copy(db_path, key_text));
    } else {
      remove_migration_copy(db_path);
    }
    TRY(open_books(migration_copy_path(db_path), key_text));
    return {};
  }();
  if (!copied) {
    remove_migration_copy(db_path);
    return fail(copied.error());
  }
  return std::nullopt;
}

// Puts the books in place of the connection held now; a waiting copy first takes the
// file's place, and is opened there, so its journal lies beside it.
Status connect(AppState& app, const std::string& db_path, const std::string& key_text,
               std::optional<Database> opened) {
  if (!opened) {
    TRY(put_copy_in_place(db_path));
    if (auto synced = sync_folder(app.data_dir); !synced) {
      return fail("替换数据库文件失败: " + synced.error());
    }
    opened.emplace(TRY(open_books(db_path, key_text)));
  }
  auto fresh = opened->conn.lock();
  if (!fresh) return fail("数据库互斥锁异常");
  Connection connection = std::move(**fresh);
  auto current = TRY(lock_database(app.db));
  *current = std::move(connection);
  return {};
}

Status commit(const KeyFilePaths& files, const std::vector<KeyFileChange>& changes) {
  auto committed = commit_key_files(files.data_dir, changes);
  if (!committed) return fail("写入文件失败: " + committed.error());
  return {};
}

}  // namespace

Result<bool> books_on_file(AppState& app) { return TRY(lock_database(app.db))->on_file(); }

Result<bool> encrypted_books_exist(AppState& app) {
  if (TRY(books_on_file(app))) return true;
  return TRY(probe_books(database_path(app.data_dir))) == BooksFile::encrypted;
}

Status commit_key_file_changes(AppState& app, const KeyFilePaths& files, const Bytes& master_key,
                               const std::vector<KeyFileChange>& changes) {
  if (TRY(books_on_file(app))) return commit(files, changes);
  const std::string db_path = database_path(app.data_dir);
  const std::string key_text = database_key_text(master_key);
  auto opened = TRY(ready_books(db_path, key_text));
  if (auto committed = commit(files, changes); !committed) {
    if (!opened) remove_migration_copy(db_path);
    return committed;
  }
  auto connected = connect(app, db_path, key_text, std::move(opened));
  if (!connected) return fail("密码已设置，但加密数据库未能打开: " + connected.error());
  return {};
}

}  // namespace tarnwick
