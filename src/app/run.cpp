#include "app/run.hpp"

#include <pthread.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "app/data_directory.hpp"
#include "app/setup_app.hpp"
#include "base/os_error.hpp"
#include "base/stop.hpp"
#include "commands/dispatch.hpp"
#include "shell/app_context.hpp"
#include "shell/embedded.hpp"
#include "shell/shell.hpp"
#include "shell/stop_dialog.hpp"

namespace tarnwick {
namespace {

constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<Result<AppContext>> slot;
  AssetTable assets;
};

void* context_thread(void* job) {
  auto* context_job = static_cast<ContextJob*>(job);
  create_app_context(context_job->slot, context_job->assets);
  return nullptr;
}

AppContext build_context_on_its_own_thread() {
  ContextJob job{std::nullopt, embedded_asset_table()};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK);
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, context_thread, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    stop_program("failed to start the context thread: " +
                 os_error_text(std::error_code(error, std::system_category())));
  }
  pthread_join(thread, nullptr);
  Result<AppContext>& context = *job.slot;
  if (!context) stop_program(context.error());
  return std::move(*context);
}

}  // namespace

void run() {
  // On a desktop nobody reads standard error: a start that stops says why in a dialog too.
  set_stop_notice(show_stop_dialog);
  AppBuilder builder;
  builder.plugin_shell_open()
      .storage_folder(data_directory() / "webview")
      .setup(setup_app)
      .invoke_handler(call_invoke_handler);
  auto app = builder.build(build_context_on_its_own_thread());
  if (!app) stop_program("启动 Tarnwick 时出错: " + app.error());
  // Later stops come from inside a command that still holds its locks: a dialog's event
  // loop would deliver the page's next call into them.
  set_stop_notice(nullptr);
  app->run();
  std::exit(0);
}

}  // namespace tarnwick
