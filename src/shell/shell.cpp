/*
 * AppBuilder gathers the shell's settings through chained setters. build() then moves them into a
 * new Backend, wraps that in an App and runs the setup hook on it. App owns the backend and
 * forwards manage and run to it. Because build moves the handler and folder out, a builder serves
 * one build.
 */
#include "shell/shell.hpp"

#include <utility>

#include "shell/backend.hpp"

namespace tarnwick {

AppBuilder& AppBuilder::plugin_shell_open() {
  open_links_externally_ = true;
  return *this;
}

AppBuilder& AppBuilder::storage_folder(std::filesystem::path folder) {
  storage_folder_ = std::move(folder);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Result<App> AppBuilder::build(AppContext context) {
  App app(TRY(Backend::create({std::move(context), std::move(handler_), std::move(storage_folder_),
                               open_links_externally_})));
  // A failing hook returns its error instead of the App, so the backend it owns is destroyed
  // before run could start.
  if (setup_) TRY(setup_(app));
  return app;
}

App::App(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
App::App(App&&) noexcept = default;
App::~App() = default;

bool App::manage(std::shared_ptr<AppStateLock> state) { return backend_->manage(std::move(state)); }

void App::run() { backend_->run(); }

}  // namespace tarnwick
