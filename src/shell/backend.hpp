/*
 * Declares the GTK backend. create checks the display and builds it, manage hands it the shared
 * state once, and run opens the configured windows and blocks in the GTK main loop until the last
 * one closes.
 */
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>

#include "base/result.hpp"
#include "commands/command_call.hpp"
#include "shell/app_context.hpp"
#include "shell/shell.hpp"

namespace tarnwick {

// The platform side of the shell: GTK 3 windows showing WebKitGTK 4.1 web views that
// take the page from the asset table and reach the command handler through a bridge.
struct BackendSettings {
  AppContext context;
  CommandHandler handler;
  std::filesystem::path storage_folder;
  bool open_links_externally = false;
};

class Backend {
 public:
  static Result<std::unique_ptr<Backend>> create(BackendSettings settings);
  explicit Backend(BackendSettings settings);
  // Not copyable, because the toolkit callbacks hold this object's address as their user data.
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;
  ~Backend();

  // Only the first call stores the state and returns true; later calls return false and keep the
  // state already stored.
  bool manage(std::shared_ptr<AppStateLock> state);
  void run();

 private:
  static void serve(WebKitURISchemeRequest* request, gpointer self);
  static gboolean receive_call(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self);
  static gboolean script_dialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer self);
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer self);
  static void window_destroyed(GtkWidget*, gpointer self);

  void open_window(const WindowSettings& settings);
  // Returns false when no handler takes the call, and the caller then answers it as an unknown
  // command.
  bool deliver(CommandCall call);

  AppContext context_;
  CommandHandler handler_;
  bool open_links_externally_;
  std::shared_ptr<AppStateLock> state_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  int open_windows_ = 0;
};

}  // namespace tarnwick
