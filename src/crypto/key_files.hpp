#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// The key files of the data directory, beside the database file.
// The master key as a key blob under the password key (60 bytes).
inline constexpr std::string_view MASTER_KEY_FILE = ".tnk_master_key";
// The salt of the password key (SALT_LEN random bytes).
inline constexpr std::string_view SALT_FILE = ".tnk_salt";
// The database key text in a protected key file.
inline constexpr std::string_view DB_KEY_FILE = ".tnk_dbkey";
// The master key as a key blob under the recovery key (60 bytes).
inline constexpr std::string_view RECOVERY_FILE = ".tnk_recovery";
// The security question as UTF-8 text exactly as given, no line end.
inline constexpr std::string_view SECURITY_QUESTION_FILE = ".tnk_squestion";
// The answer hash: 64 lower-case hexadecimal digits, no line end.
inline constexpr std::string_view ANSWER_HASH_FILE = ".tnk_sqhash";
// The failed-unlock count in decimal: "-" for a negative value, no "+", no leading zeros,
// no line end.
inline constexpr std::string_view FAILED_ATTEMPTS_FILE = ".tnk_attempts";
// The count of wrong security answers, in the same form.
inline constexpr std::string_view ANSWER_ATTEMPTS_FILE = ".tnk_answer_attempts";

// The key files that change together, through the journal.
inline constexpr std::array<std::string_view, 6> JOURNALED_KEY_FILES = {
    MASTER_KEY_FILE,        SALT_FILE,       DB_KEY_FILE, RECOVERY_FILE,
    SECURITY_QUESTION_FILE, ANSWER_HASH_FILE};
// The journal of a change of the journaled key files while it is made.
inline constexpr std::string_view KEY_JOURNAL_FILE = ".tnk_journal";

// Every file of the data directory that the key writer writes.
inline constexpr std::array<std::string_view, 9> WRITTEN_KEY_FILES = {
    MASTER_KEY_FILE,        SALT_FILE,        DB_KEY_FILE,          RECOVERY_FILE,
    SECURITY_QUESTION_FILE, ANSWER_HASH_FILE, FAILED_ATTEMPTS_FILE, ANSWER_ATTEMPTS_FILE,
    KEY_JOURNAL_FILE};

// The count that the file's bytes hold: UTF-8 text, trimmed of Unicode white space,
// a 32-bit decimal with an optional sign. Anything else counts as 0, since a damaged
// count must not lock the user out.
std::int32_t parse_failed_attempts(std::string_view file_bytes);

// The database key text that the database key file's content holds: decoded as UTF-8 with
// bad bytes replaced, trimmed of Unicode white space; empty when there is none.
std::string database_key_text_in(std::string_view file_bytes);

}  // namespace tarnwick
