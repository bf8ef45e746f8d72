#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "db/sqlite.hpp"

namespace tarnwick {

// After a page that could not be read, the cipher refuses every later page of the
// connection, so a passing fault would fail every command until the next start. Such
// books are opened again, with the key from the key file, as the start opens them but
// for creating or writing anything: only encrypted books are opened, never a file the
// start would make anew or take for plaintext. When that fails, the connection stays as
// it was, so the next command tries again, and the error is answered, in the start's
// words where it has them.
Status reopen_books_whose_cipher_failed(const std::filesystem::path& data_dir, Connection& conn);

}  // namespace tarnwick
