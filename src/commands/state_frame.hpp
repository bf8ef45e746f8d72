#pragma once

#include <utility>

#include "app/app_state.hpp"
#include "base/result.hpp"
#include "commands/books_reopening.hpp"
#include "db/sqlite.hpp"

namespace tarnwick {

using AppStateGuard = AppStateLock::Guard;
using ConnectionGuard = Guarded<Connection>::Guard;

// The first step of every stateful command: the application-state lock, held to the end.
Result<AppStateGuard> lock_app_state(AppStateLock& state);
// The lock check of the data commands.
Status require_unlocked(AppState& app);
// The database lock, taken only under the application-state lock.
Result<ConnectionGuard> lock_database(Database& db);

// Runs `body` with the connection inside the data-command frame: state lock, lock
// check, database lock; released in reverse once the body's result is complete. Books
// whose cipher failed at an earlier command are opened afresh before the body runs.
template <class Body>
auto run_data_command(AppStateLock& state, Body&& body)
    -> decltype(std::forward<Body>(body)(std::declval<Connection&>())) {
  auto app = TRY(lock_app_state(state));
  TRY(require_unlocked(*app));
  auto conn = TRY(lock_database(app->db));
  TRY(reopen_books_whose_cipher_failed(app->data_dir, *conn));
  return std::forward<Body>(body)(*conn);
}

}  // namespace tarnwick
