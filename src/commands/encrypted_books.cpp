#include "commands/encrypted_books.hpp"

#include "app/data_directory.hpp"
#include "base/file_system.hpp"
#include "commands/key_file_ops.hpp"
#include "commands/master_key_files.hpp"
#include "commands/state_frame.hpp"
#include "crypto/protected_key_file.hpp"
#include "db/database.hpp"

namespace tarnwick {
namespace {

// The encrypted file that the key text opens; a plaintext one is migrated first.
Result<Database> open_books_file(AppState& app, const std::string& key_text) {
  std::string db_path = database_path(app.data_dir);
  if (entry_exists(db_path) && is_plaintext_database(db_path)) {
    TRY(migrate_to_encrypted(db_path, key_text));
  }
  auto opened = open_encrypted(db_path, key_text);
  if (!opened) return fail("创建加密数据库失败: " + opened.error());
  return opened;
}

// Puts the opened books in place of the connection held now.
Status connect(AppState& app, Database& opened) {
  auto fresh = opened.conn.lock();
  if (!fresh) return fail("数据库互斥锁异常");
  Connection connection = std::move(**fresh);
  auto current = TRY(lock_database(app.db));
  *current = std::move(connection);
  return {};
}

}  // namespace

Result<bool> books_on_file(AppState& app) { return TRY(lock_database(app.db))->on_file(); }

Result<bool> encrypted_books_exist(AppState& app) {
  if (TRY(books_on_file(app))) return true;
  std::string db_path = database_path(app.data_dir);
  return entry_exists(db_path) && !is_plaintext_database(db_path);
}

Status store_database_key(AppState& app, const KeyFilePaths& files, const Bytes& master_key) {
  std::string key_text = database_key_text(master_key);
  bool on_file = TRY(books_on_file(app));
  TRY(write_key_file(files.dbkey, bytes_of(key_text)));
  if (on_file) return {};
  // A saved key that opens no file would stop every later start.
  auto opened = open_books_file(app, key_text);
  if (!opened) {
    remove_file_quietly(files.dbkey);
    return fail(opened.error());
  }
  return connect(app, *opened);
}

}  // namespace tarnwick
