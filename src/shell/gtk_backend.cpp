#include <algorithm>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "base/json_out.hpp"
#include "shell/asset_lookup.hpp"
#include "shell/backend.hpp"
#include "shell/gtk_toolkit.hpp"

namespace tarnwick {
namespace {

// The page lives under a scheme of its own, so no outside address can pass for it.
constexpr const char* SCHEME = "tarnwick";
constexpr const char* PAGE_ORIGIN = "tarnwick://localhost";
constexpr const char* CHANNEL = "tarnwick";
// Commands addressed to the shell or one of its plug-ins rather than to the program.
constexpr std::string_view SHELL_COMMAND_PREFIX = "plugin:";
// Link schemes that the system's default handler may open for the page.
constexpr std::array<std::string_view, 4> EXTERNAL_SCHEMES = {"http", "https", "mailto", "tel"};

// Defines hostBridge before the page's scripts run. The reply carries success and failure
// alike, because a native error reply would reach the page wrapped in an Error object
// and the page must be rejected with the plain error text.
constexpr const char* BRIDGE_SCRIPT = R"js(
(function () {
  'use strict';
  const channel = window.webkit.messageHandlers.tarnwick;
  function message(cmd, args) {
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const view = args instanceof ArrayBuffer ? new Uint8Array(args)
          : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      return JSON.stringify({ cmd: String(cmd), bytes: Array.from(view) });
    }
    return JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
  }
  function invoke(cmd, args) {
    return new Promise(function (resolve) { resolve(channel.postMessage(message(cmd, args))); })
      .then(function (answer) {
        const reply = JSON.parse(answer);
        if (reply.ok) return reply.value;
        throw reply.error;
      });
  }
  Object.defineProperty(window, 'hostBridge', {
    value: Object.freeze({ invoke: invoke }),
    enumerable: true,
  });
})();
)js";

// The page's pending promise: answered once, later answers are dropped.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* js)
      : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(js_);
  }

  void send(const CommandResponse& response) {
    if (answered_) return;
    answered_ = true;
    const std::string envelope =
        (response.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)") + response.json + "}";
    JSCValue* value = jsc_value_new_string(js_, envelope.c_str());
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* js_;
  bool answered_ = false;
};

CommandResponse refusal(std::string_view text) { return {false, json_string(text)}; }

// The page's message as a command call without state and responder, or nothing.
std::optional<CommandCall> read_call(JSCValue* message) {
  char* text = jsc_value_to_string(message);
  if (text == nullptr) return std::nullopt;
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  g_free(text);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    return std::nullopt;
  }
  CommandCall call{.name = parsed["cmd"].get<std::string>(),
                   .args = parsed.value("args", nlohmann::json::object()),
                   .state = {},
                   .respond = {}};
  if (!parsed.contains("bytes")) return call;
  const auto& bytes = parsed["bytes"];
  if (!bytes.is_array()) return std::nullopt;
  RawBody body;
  for (const auto& byte : bytes) {
    // Checked at full width: a narrowed 2^32 + 1 would pass as 1.
    if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) return std::nullopt;
    body.bytes += static_cast<char>(byte.get<std::uint64_t>());
  }
  call.args = std::move(body);
  return call;
}

// GLib answers the scheme interned and in lower case.
std::string_view scheme_of(const std::string& uri) {
  const char* scheme = g_uri_peek_scheme(uri.c_str());
  return scheme == nullptr ? "" : scheme;
}

std::string uri_of(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// The user's choice answers the page's pending confirm().
void confirm_answered(GtkDialog* dialog, int response, gpointer request) {
  webkit_script_dialog_confirm_set_confirmed(static_cast<WebKitScriptDialog*>(request),
                                             response == GTK_RESPONSE_OK);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// However the dialog goes (answered, or with its window), the page goes on; unanswered
// counts as declined.
void confirm_closed(GtkWidget*, gpointer request) {
  auto* script_dialog = static_cast<WebKitScriptDialog*>(request);
  webkit_script_dialog_close(script_dialog);
  webkit_script_dialog_unref(script_dialog);
}

GdkPixbuf* window_icon(std::span<const std::uint8_t, WINDOW_ICON_BYTES> rgba) {
  GBytes* bytes = g_bytes_new_static(rgba.data(), rgba.size());
  GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, 16, 16, 16 * 4);
  g_bytes_unref(bytes);
  return icon;
}

}  // namespace

// WebKitGTK runs every fetch() of a custom scheme in CORS mode, even one from the page's
// own origin, so the page could not read its own files (its string tables) without this
// header. It can go when the engine treats same-origin custom-scheme fetches as same-origin.
namespace webkit_workaround {
void allow_own_origin(WebKitURISchemeResponse* response) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", PAGE_ORIGIN);
  webkit_uri_scheme_response_set_http_headers(response, headers);
}
}  // namespace webkit_workaround

Result<std::unique_ptr<Backend>> Backend::create(BackendSettings settings) {
  if (!start_gtk()) return fail("cannot open the display");
  return std::make_unique<Backend>(std::move(settings));
}

Backend::Backend(BackendSettings settings)
    : context_(std::move(settings.context)),
      handler_(std::move(settings.handler)),
      open_links_externally_(settings.open_links_externally) {
  const auto& storage = settings.storage_folder;
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", storage.c_str(),
                                      "base-cache-directory", (storage / "cache").c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  webkit_web_context_register_uri_scheme(web_context_, SCHEME, &Backend::serve, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
  webkit_security_manager_register_uri_scheme_as_local(security, SCHEME);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);

  content_ = webkit_user_content_manager_new();
  if (context_.config.global_bridge) {
    WebKitUserScript* script =
        webkit_user_script_new(BRIDGE_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, CHANNEL,
                                                                           nullptr);
    g_signal_connect(content_,
                     (std::string("script-message-with-reply-received::") + CHANNEL).c_str(),
                     G_CALLBACK(&Backend::receive_call), this);
  }
}

Backend::~Backend() {
  g_object_unref(content_);
  g_object_unref(web_context_);
}

bool Backend::manage(std::shared_ptr<AppStateLock> state) {
  if (state_) return false;
  state_ = std::move(state);
  return true;
}

void Backend::run() {
  for (const auto& settings : context_.config.windows) open_window(settings);
  if (open_windows_ > 0) gtk_main();
}

void Backend::open_window(const WindowSettings& settings) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(settings.width),
                              static_cast<int>(settings.height));
  GdkGeometry geometry{};
  int hints = 0;
  if (settings.min_width && settings.min_height) {
    geometry.min_width = static_cast<int>(*settings.min_width);
    geometry.min_height = static_cast<int>(*settings.min_height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (settings.max_width && settings.max_height) {
    geometry.max_width = static_cast<int>(*settings.max_width);
    geometry.max_height = static_cast<int>(*settings.max_height);
    hints |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  gtk_window_set_resizable(window, settings.resizable);
  gtk_window_set_decorated(window, settings.decorated);
  gtk_window_set_position(window, settings.center ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  GdkPixbuf* icon = window_icon(context_.default_window_icon);
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);

  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                            "user-content-manager", content_, nullptr));
  g_signal_connect(view, "decide-policy", G_CALLBACK(&Backend::decide_policy), this);
  g_signal_connect(view, "script-dialog", G_CALLBACK(&Backend::script_dialog), this);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view),
                           (std::string(PAGE_ORIGIN) + "/" + settings.url).c_str());

  g_signal_connect(window, "destroy", G_CALLBACK(&Backend::window_destroyed), this);
  ++open_windows_;
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_grab_focus(view);
}

void Backend::window_destroyed(GtkWidget*, gpointer self) {
  if (--static_cast<Backend*>(self)->open_windows_ == 0) gtk_main_quit();
}

void Backend::serve(WebKitURISchemeRequest* request, gpointer self) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto file =
      serve_asset(static_cast<Backend*>(self)->context_.assets, path == nullptr ? "" : path);
  if (!file) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page file for %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(file->bytes.size());
  auto* owned = new std::string(std::move(file->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
      owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_content_type(response, std::string(file->content_type).c_str());
  webkit_workaround::allow_own_origin(response);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean Backend::receive_call(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  auto call = read_call(message);
  if (!call) {
    pending->send(refusal("invalid bridge message"));
    return TRUE;
  }
  call->respond = [pending](CommandResponse response) { pending->send(response); };
  const std::string name = call->name;
  if (!static_cast<Backend*>(self)->deliver(std::move(*call))) {
    pending->send(refusal("Command " + name + " not found"));
  }
  return TRUE;
}

bool Backend::deliver(CommandCall call) {
  if (call.name.starts_with(SHELL_COMMAND_PREFIX)) {
    const auto& granted = context_.authority.granted_shell_commands;
    if (std::ranges::find(granted, call.name) == granted.end()) {
      call.respond(refusal("Command " + call.name + " not allowed"));
      return true;
    }
    return false;  // this shell offers no command of its own to run
  }
  call.state = [this] { return state_.get(); };
  return handler_ && handler_(std::move(call));
}

// The engine titles its confirmation with the page's address; the shell's own modal
// dialog bears the program's name. Other kinds of dialog stay the engine's. The page asks
// only before what cannot be undone (a void), so a stray Return or Escape declines.
gboolean Backend::script_dialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer self) {
  if (webkit_script_dialog_get_dialog_type(request) != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* dialog =
      titled_message_dialog(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))),
                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, GTK_RESPONSE_CANCEL,
                            static_cast<Backend*>(self)->context_.config.product_name.c_str(),
                            webkit_script_dialog_get_message(request));
  webkit_script_dialog_ref(request);
  g_signal_connect(dialog, "response", G_CALLBACK(confirm_answered), request);
  g_signal_connect(dialog, "destroy", G_CALLBACK(confirm_closed), request);
  gtk_widget_show(dialog);
  return TRUE;
}

gboolean Backend::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type, gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  const std::string uri = uri_of(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && scheme_of(uri) == SCHEME) {
    return FALSE;
  }
  // Nothing but the page itself ever loads in a web view; a link the page opens in a new
  // window goes to the system's default handler when the shell-open plug-in is on.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
      static_cast<Backend*>(self)->open_links_externally_ &&
      std::ranges::find(EXTERNAL_SCHEMES, scheme_of(uri)) != EXTERNAL_SCHEMES.end()) {
    g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace tarnwick
