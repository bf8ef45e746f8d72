#include "commands/encrypted_books.hpp"

#include "app/data_directory.hpp"
#include "base/file_system.hpp"
#include "commands/key_file_ops.hpp"
#include "commands/master_key_files.hpp"
#include "commands/state_frame.hpp"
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

// What the files that the changes name hold now, as changes that would put it back.
Result<std::vector<KeyFileChange>> contents_in_force(const KeyFilePaths& files,
                                                     const std::vector<KeyFileChange>& changes) {
  std::vector<KeyFileChange> contents;
  for (const auto& change : changes) {
    const auto path = files.data_dir / change.name;
    KeyFileChange content{change.name, std::nullopt};
    if (key_file_exists_in_force(path)) content.content = TRY(read_file_bytes(path));
    contents.push_back(std::move(content));
  }
  return contents;
}

}  // namespace

Result<bool> books_on_file(AppState& app) { return TRY(lock_database(app.db))->on_file(); }

Result<bool> encrypted_books_exist(AppState& app) {
  if (TRY(books_on_file(app))) return true;
  std::string db_path = database_path(app.data_dir);
  return entry_exists(db_path) && !is_plaintext_database(db_path);
}

Status commit_key_file_changes(AppState& app, const KeyFilePaths& files, const Bytes& master_key,
                               const std::vector<KeyFileChange>& changes) {
  const bool on_file = TRY(books_on_file(app));
  std::vector<KeyFileChange> before;
  if (!on_file) before = TRY(contents_in_force(files, changes));
  auto committed = commit_key_files(files.data_dir, changes);
  if (!committed) return fail("写入文件失败: " + committed.error());
  if (on_file) return {};
  auto connected = [&]() -> Status {
    auto opened = TRY(open_books_file(app, database_key_text(master_key)));
    return connect(app, opened);
  }();
  if (!connected) (void)commit_key_files(files.data_dir, before);
  return connected;
}

}  // namespace tarnwick
