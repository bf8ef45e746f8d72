#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "base/result.hpp"
#include "commands/command_call.hpp"
#include "shell/app_context.hpp"

namespace tarnwick {

class App;
class Backend;

// Runs once on the main thread before the first command call is delivered.
using SetupHook = std::function<Status(App&)>;
// Answers true when it handled the call (and responded), false for a name it does not know.
using CommandHandler = std::function<bool(CommandCall)>;

// The settings of the desktop shell, recorded until build().
class AppBuilder {
 public:
  // Links that the page opens in a new window go to the system's default handler.
  AppBuilder& plugin_shell_open();
  // The folder in which the web engine keeps its own storage (the page's local storage).
  AppBuilder& storage_folder(std::filesystem::path folder);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& invoke_handler(CommandHandler handler);
  // Starts the toolkit and runs the setup hook; the hook's error fails the build.
  Result<App> build(AppContext context);

 private:
  bool open_links_externally_ = false;
  std::filesystem::path storage_folder_;
  SetupHook setup_;
  CommandHandler handler_;
};

class App {
 public:
  App(App&&) noexcept;
  ~App();

  // Registers the one managed state; false when one is registered already.
  bool manage(std::shared_ptr<AppStateLock> state);
  // Opens the configured windows and runs the event loop until the last one closes.
  void run();

 private:
  friend class AppBuilder;
  explicit App(std::unique_ptr<Backend> backend);
  std::unique_ptr<Backend> backend_;
};

}  // namespace tarnwick
