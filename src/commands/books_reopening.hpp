#pragma once

#include <filesystem>

#include "db/sqlite.hpp"

namespace tarnwick {

// After a page that could not be read, the cipher refuses every later page of the
// connection, so a passing fault would fail every command until the next start. The books
// are then opened again, with the key from the key file as at a start; when that fails
// too, the connection stays as it was and the next command answers its error.
void reopen_books_whose_cipher_failed(const std::filesystem::path& data_dir, Connection& conn);

}  // namespace tarnwick
