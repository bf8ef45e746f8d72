/*
 * Builds each key-file path once by joining the data directory with its file-name constant, so the
 * commands share one naming without repeating the joins.
 */
#include "commands/key_file_paths.hpp"

#include "crypto/key_files.hpp"

namespace tarnwick {

KeyFilePaths::KeyFilePaths(const std::filesystem::path& data_dir)
    : data_dir(data_dir),
      master_key(data_dir / MASTER_KEY_FILE),
      salt(data_dir / SALT_FILE),
      dbkey(data_dir / DB_KEY_FILE),
      recovery(data_dir / RECOVERY_FILE),
      security_question(data_dir / SECURITY_QUESTION_FILE),
      security_hash(data_dir / ANSWER_HASH_FILE),
      attempts(data_dir / FAILED_ATTEMPTS_FILE),
      answer_attempts(data_dir / ANSWER_ATTEMPTS_FILE) {}

}  // namespace tarnwick
