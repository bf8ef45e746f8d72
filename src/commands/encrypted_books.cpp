#include "commands/encrypted_books.hpp"

#include <string>
#include <utility>
#include <variant>

#include "app/data_directory.hpp"
#include "base/file_system.hpp"
#include "commands/master_key_files.hpp"
#include "commands/state_frame.hpp"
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

// The encrypted copy of the books made beside their file for a key that is not yet in
// force; removed when dropped, unless it has taken the file's place by then.
class MigrationCopy {
 public:
  // A copy of the plaintext books, or new books when there are none, opened once with the
  // key so that its schema and late columns are written. A copy left from before goes first.
  static Result<MigrationCopy> make(const std::string& db_path, const std::string& key_text,
                                    BooksFile books) {
    MigrationCopy copy(db_path);
    if (books == BooksFile::plaintext) TRY(export_encrypted_copy(db_path, key_text));
    TRY(open_books(migration_copy_path(db_path), key_text));
    return copy;
  }
  MigrationCopy(MigrationCopy&& other) noexcept : db_path_(std::exchange(other.db_path_, {})) {}
  MigrationCopy& operator=(MigrationCopy&&) = delete;
  ~MigrationCopy() {
    if (!db_path_.empty()) remove_migration_copy(db_path_);
  }

  Status put_in_place() {
    TRY(put_copy_in_place(db_path_));
    db_path_.clear();
    return {};
  }

 private:
  explicit MigrationCopy(std::string db_path) : db_path_(std::move(db_path)) {
    remove_migration_copy(db_path_);
  }

  std::string db_path_;  // empty once the copy is in place
};

// Books ready for the key: the encrypted books opened with it, or a copy that waits.
using ReadyBooks = std::variant<Database, MigrationCopy>;

// Makes the books ready for the key before it is committed. Encrypted books are opened
// with it, which proves it is theirs. New or plaintext books are made as an encrypted
// copy beside the file; the copy takes the file's place only once the key is in force,
// so encrypted books never stand without their key.
Result<ReadyBooks> ready_books(const std::string& db_path, const std::string& key_text) {
  const BooksFile books = TRY(probe_books(db_path));
  if (books == BooksFile::encrypted) return TRY(open_books(db_path, key_text));
  return TRY(MigrationCopy::make(db_path, key_text, books));
}

// Puts the books in place of the connection held now; a waiting copy first takes the
// file's place, and is opened there, so its journal lies beside it.
Status connect(AppState& app, const std::string& db_path, const std::string& key_text,
               ReadyBooks ready) {
  if (auto* copy = std::get_if<MigrationCopy>(&ready)) {
    TRY(copy->put_in_place());
    if (auto synced = sync_folder(app.data_dir); !synced) {
      return fail("替换数据库文件失败: " + synced.error());
    }
    ready.emplace<Database>(TRY(open_books(db_path, key_text)));
  }
  auto fresh = std::get<Database>(ready).conn.lock();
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
  // A copy that waits goes with `ready` when the commit fails.
  ReadyBooks ready = TRY(ready_books(db_path, key_text));
  TRY(commit(files, changes));
  auto connected = connect(app, db_path, key_text, std::move(ready));
  if (!connected) return fail("密码已设置，但加密数据库未能打开: " + connected.error());
  return {};
}

}  // namespace tarnwick
