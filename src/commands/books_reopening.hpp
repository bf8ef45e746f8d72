#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "db/sqlite.hpp"

namespace tarnwick {

// After a page that could not be read, the cipher refuses every later page of the
// connection, so a passing fault would fail every command until the next start. Such
// books are opened again, with the key from the key file, as the start opens them but
// for creating or writing anything: a file that has gone is not made anew. When that
// fails, the connection stays as it was and the error, in the start's words, is answered.
Status reopen_books_whose_cipher_failed(const std::filesystem::path& data_dir, Connection& conn);

}  // namespace tarnwick
