/*
 * Wraps the started application state in its lock and registers it with the app.
 */
#include "app/setup_app.hpp"

#include <memory>

#include "app/app_state.hpp"
#include "app/init_app_state.hpp"

namespace tarnwick {

Status setup_app(App& app) {
  app.manage(std::make_shared<AppStateLock>(init_app_state()));
  return {};
}

}  // namespace tarnwick
