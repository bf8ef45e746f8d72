/*
 * Takes the three steps of the data-command frame, the state lock, the unlock check and the
 * database lock, and turns each failure into an error that keeps the lock's own cause after a
 * prefix.
 */
#include "commands/state_frame.hpp"

namespace tarnwick {

Result<AppStateGuard> lock_app_state(AppStateLock& state) {
  auto guard = state.lock();
  if (!guard) return fail("锁定状态失败: " + guard.error());
  return std::move(*guard);
}

Status require_unlocked(AppState& app) {
  if (!app.crypto.is_unlocked()) return fail("应用已锁定，请先输入密码");
  return {};
}

Result<ConnectionGuard> lock_database(Database& db) {
  auto guard = db.conn.lock();
  if (!guard) return fail("锁定数据库失败: " + guard.error());
  return std::move(*guard);
}

}  // namespace tarnwick
