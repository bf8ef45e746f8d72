#include "app/init_app_state.hpp"

#include <sys/stat.h>

#include <string>

#include "app/books_messages.hpp"
#include "app/data_directory.hpp"
#include "app/data_directory_lock.hpp"
#include "base/file_system.hpp"
#include "base/stop.hpp"
#include "crypto/key_files.hpp"
#include "crypto/key_journal.hpp"
#include "crypto/protected_key_file.hpp"
#include "crypto/protection_key.hpp"

namespace tarnwick {
namespace {

// The folder is private to the user; its parents are created as usual. A failure stops
// nothing by itself, since the folder may be there anyway: the lock's open tells.
Status create_data_directory(const std::filesystem::path& dir) {
  return create_folder(dir, 0700, 0777);
}

// A crash of an earlier run may have left a key file's temporary copy, or a committed
// change of the key files not yet in place. What cannot be finished stays in force
// through the journal.
void clear_up_after_a_crash(const std::filesystem::path& data_dir) {
  remove_leftover_temporaries(data_dir, WRITTEN_KEY_FILES);
  if (auto key = protection_key_path()) {
    const std::string key_name = key->filename();
    remove_leftover_temporaries(key->parent_path(), std::array<std::string_view, 1>{key_name});
  }
  (void)finish_key_journal(data_dir);
}

Database open_first_run_database() {
  auto db = open_in_memory();
  if (!db) stop_program("无法创建内存数据库: " + db.error());
  return std::move(*db);
}

[[noreturn]] void stop_on_unreadable_key(const std::string& cause) {
  stop_program(unreadable_key_message(cause));
}

// Whether there is a key: a key that cannot be looked at may well be there, and books in
// memory in its place would hide them. Where no key file stands, the journal that cannot
// be read is all that could hold one.
bool has_database_key(const std::filesystem::path& key_path) {
  auto exists = key_file_exists_in_force(key_path);
  if (exists) return *exists;
  const std::string cause = "读取密钥文件失败: " + exists.error();
  if (entry_exists(key_path).value_or(false)) stop_on_unreadable_key(cause);
  stop_program("无法确定数据库密钥是否存在：" + cause + "（请勿删除数据目录）");
}

std::string read_database_key_text(const std::filesystem::path& key_path) {
  auto key_file = read_key_file(key_path);
  if (!key_file) stop_on_unreadable_key(key_file.error());
  // A key file from before protection existed is stored protected from now on.
  if (!key_file->is_protected) (void)write_key_file(key_path, key_file->content);
  std::string key_text = database_key_text_in(text_of(key_file->content));
  if (key_text.empty()) stop_program(empty_key_message(key_path));
  return key_text;
}

Database open_database_file(const std::string& db_path, const std::string& key_text) {
  auto books = probe_books_file(db_path);
  if (!books) stop_program(unreadable_books_message(books.error()));
  if (*books == BooksFile::plaintext) {
    auto migrated = migrate_to_encrypted(db_path, key_text);
    if (!migrated) stop_program("明文库加密迁移失败：" + migrated.error());
  }
  auto db = open_encrypted(db_path, key_text);
  if (!db) stop_program(unopenable_books_message(db.error()));
  // A copy that a set-up cut short left beside the books has served once they are here.
  remove_migration_copy(db_path);
  return std::move(*db);
}

}  // namespace

AppState init_app_state() {
  std::filesystem::path data_dir = data_directory();
  const Status created = create_data_directory(data_dir);
  if (auto held = hold_data_directory(data_dir, created); !held) stop_program(held.error());
  clear_up_after_a_crash(data_dir);
  std::string db_path = database_path(data_dir);
  std::filesystem::path key_path = data_dir / DB_KEY_FILE;

  if (!has_database_key(key_path)) return AppState{data_dir, open_first_run_database(), {}};
  std::string key_text = read_database_key_text(key_path);
  return AppState{data_dir, open_database_file(db_path, key_text), {}};
}

}  // namespace tarnwick
