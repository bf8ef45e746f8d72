// The shell's bridge, page serving and link handling, in a real window on a virtual
// X server, with a page and a command handler of the test's own. Run each case in a
// process of its own, as CTest does: GLib reads the XDG folders once per process.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/json_out.hpp"
#include "shell/shell.hpp"
#include "support/hang_guard.hpp"
#include "support/temp_dir.hpp"
#include "support/xvfb.hpp"
#include "test_assets.hpp"

namespace tarnwick {
struct AppState {
  std::string marker;
};
}  // namespace tarnwick

namespace fs = std::filesystem;
using namespace tarnwick;
using nlohmann::json;

namespace {

constexpr const char* PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="UTF-8"><script src="js/first.js"></script></head>
<body><script src="js/test.js"></script></body></html>
)";

// The page's first script: whether the bridge was there before any page script ran.
constexpr const char* FIRST_SCRIPT = R"(
window.bridgeAtFirstScript = typeof hostBridge === 'object' && typeof hostBridge.invoke === 'function';
)";

// Wraps a test body: the page reports what it saw through the bridge, or its own crash.
std::string page_script(const std::string& body) {
  return R"(
(async () => {
  const outcome = async (promise) => {
    try { return { ok: true, value: await promise }; } catch (error) { return { ok: false, error }; }
  };
  const report = {};
  try {
)" + body +
         R"(
  } catch (error) {
    report.crash = String(error);
  }
  await hostBridge.invoke('report', report);
})();
)";
}

const std::string BRIDGE_CHECKS = R"(
    report.bridgeAtFirstScript = window.bridgeAtFirstScript;
    report.echo = await outcome(hostBridge.invoke('echo', { text: '余额 "x"', n: 7, list: [1, null] }));
    report.noArgs = await outcome(hostBridge.invoke('echo'));
    report.failure = await outcome(hostBridge.invoke('fail', {}));
    report.unknown = await outcome(hostBridge.invoke('Echo', {}));
    report.plugin = await outcome(hostBridge.invoke('plugin:shell|open', { path: 'https://example.com/' }));
    report.bytes = await outcome(hostBridge.invoke('bytes', new Uint8Array([0, 255, 7])));
    const raw = (message) => outcome(window.webkit.messageHandlers.tarnwick.postMessage(JSON.stringify(message)));
    report.wideByte = await raw({ cmd: 'bytes', bytes: [4294967297] });
    report.bytesNotAList = await raw({ cmd: 'bytes', bytes: 7 });
    report.state = await outcome(hostBridge.invoke('state'));
    report.together = await Promise.all([1, 2, 3, 4, 5].map((n) => hostBridge.invoke('echo', { n })));
    report.fetched = await (await fetch('locales/zh.json')).json();
)";

// Two links for a new window side by side: the test clicks each like a user would, since
// the engine opens no window for a script on its own. Before that the page tries to go
// away; a timer set after that runs only once the engine has put the navigation to the
// shell, so the shell decides it before the report and the clicks.
const std::string LINK_CHECKS = R"(
    document.body.style.margin = '0';
    for (const [href, left] of [['https://example.com/opened-by-page', '0'], ['mailto:someone@example.com', '50%']]) {
      const link = document.createElement('a');
      link.href = href;
      link.target = '_blank';
      link.style.cssText = `position: fixed; top: 0; bottom: 0; left: ${left}; width: 50%;`;
      document.body.append(link);
    }
    localStorage.setItem('tnk_theme', 'ocean');
    location.assign('https://example.com/away');
    await new Promise((resolve) => setTimeout(resolve, 0));
    report.theme = localStorage.getItem('tnk_theme');
)";

void close_all_windows() {
  g_idle_add(
      [](gpointer) -> gboolean {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w != nullptr; w = w->next) gtk_window_close(GTK_WINDOW(w->data));
        g_list_free(windows);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

std::vector<GObject*> web_views() {
  std::vector<GObject*> views;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
    if (child != nullptr && g_str_has_prefix(G_OBJECT_TYPE_NAME(child), "WebKitWebView"))
      views.push_back(G_OBJECT(child));
  }
  g_list_free(windows);
  return views;
}

// The address a web view shows or has started to load, and whether it is loading.
std::pair<std::string, bool> address_of(GObject* view) {
  gchar* uri = nullptr;
  gboolean loading = FALSE;
  g_object_get(view, "uri", &uri, "is-loading", &loading, nullptr);
  std::pair<std::string, bool> address{uri == nullptr ? "" : uri, loading != FALSE};
  g_free(uri);
  return address;
}

class ShellWindow : public ::testing::Test {
 protected:
  ShellWindow() {
    virtual_display();
    setenv("XDG_DATA_HOME", home_.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home_.file("config").c_str(), 1);
    setenv("XDG_CACHE_HOME", home_.file("cache").c_str(), 1);
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  }

  // Runs the page until it reports, and answers the report.
  json run_page(const std::string& body) {
    const TestAssets assets({{"/index.html", PAGE},
                             {"/js/first.js", FIRST_SCRIPT},
                             {"/js/test.js", page_script(body)},
                             {"/locales/zh.json", R"({"common.loading":"加载中..."})"}});
    auto context = build_app_context(assets.table());
    EXPECT_TRUE(context.has_value());
    AppBuilder builder;
    builder.plugin_shell_open().storage_folder(storage_folder());
    builder.setup([this](App& app) -> Status {
      EXPECT_TRUE(calls_.empty()) << "the setup hook runs before any call";
      setup_runs_++;
      EXPECT_TRUE(app.manage(state_));
      EXPECT_FALSE(app.manage(std::make_shared<AppStateLock>(AppState{"second"})));
      return {};
    });
    builder.invoke_handler([this](CommandCall call) { return handle(std::move(call)); });
    auto app = builder.build(std::move(*context));
    if (!app) {
      ADD_FAILURE() << app.error();
      return {};
    }
    g_timeout_add_seconds(
        std::chrono::duration_cast<std::chrono::seconds>(HANG_GUARD).count(),
        [](gpointer) -> gboolean {
          ADD_FAILURE() << "the page did not report, or what follows its report did not end";
          close_all_windows();
          return G_SOURCE_REMOVE;
        },
        nullptr);
    app->run();
    return report_;
  }

  fs::path storage_folder() const {
    return home_.path() / "data" / "com.pellorin.tarnwick" / "webview";
  }

  bool handle(CommandCall call) {
    calls_.push_back(call.name);
    EXPECT_EQ(setup_runs_, 1);
    EXPECT_EQ(++in_flight_, 1) << "calls arrive one at a time";
    const bool handled = answer(call);
    --in_flight_;
    return handled;
  }

  bool answer(CommandCall& call) {
    if (call.name == "echo") {
      call.respond({true, std::get<json>(call.args).dump()});
    } else if (call.name == "fail") {
      call.respond({false, json_string("余额不足: 测试")});
      call.respond({true, "true"});  // a second answer must not reach the page
    } else if (call.name == "bytes") {
      const auto* body = std::get_if<RawBody>(&call.args);
      call.respond(
          {true, json(body == nullptr ? -1 : static_cast<int>(body->bytes.size())).dump()});
      EXPECT_EQ(body->bytes, std::string("\0\xff\x07", 3));
    } else if (call.name == "state") {
      AppStateLock* state = call.state();
      call.respond({true, json_string(state == state_.get() ? (*state->lock())->marker : "other")});
    } else if (call.name == "report") {
      report_ = std::get<json>(call.args);
      call.respond({true, "true"});
      after_report_();
    } else {
      return false;
    }
    return true;
  }

  TempDir home_;
  std::shared_ptr<AppStateLock> state_ = std::make_shared<AppStateLock>(AppState{"registered"});
  std::vector<std::string> calls_;
  int setup_runs_ = 0;
  int in_flight_ = 0;
  json report_;
  std::function<void()> after_report_ = close_all_windows;
};

// Runs the step on the window's thread every 50 ms until it answers true.
void every_50ms_until(std::function<bool()> step) {
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 50,
      [](gpointer step) -> gboolean {
        return (*static_cast<std::function<bool()>*>(step))() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      new std::function<bool()>(std::move(step)),
      [](gpointer step) { delete static_cast<std::function<bool()>*>(step); });
}

TEST_F(ShellWindow, BridgeAnswersRejectsWithThePlainTextAndRefusesShellCommands) {
  const json report = run_page(BRIDGE_CHECKS);
  ASSERT_FALSE(report.contains("crash")) << report.dump();
  EXPECT_EQ(report["bridgeAtFirstScript"], true);
  EXPECT_EQ(report["echo"],
            json::parse(R"({"ok":true,"value":{"text":"余额 \"x\"","n":7,"list":[1,null]}})"));
  EXPECT_EQ(report["noArgs"], json::parse(R"({"ok":true,"value":{}})"));
  EXPECT_EQ(report["failure"], json::parse(R"({"ok":false,"error":"余额不足: 测试"})"));
  EXPECT_EQ(report["unknown"], json::parse(R"({"ok":false,"error":"Command Echo not found"})"));
  EXPECT_EQ(report["plugin"],
            json::parse(R"({"ok":false,"error":"Command plugin:shell|open not allowed"})"));
  EXPECT_EQ(report["bytes"], json::parse(R"({"ok":true,"value":3})"));
  // A message past the bridge's script: no number is narrowed into a byte, and only a
  // list holds bytes.
  const json refused = {{"ok", true},
                        {"value", R"({"ok":false,"error":"invalid bridge message"})"}};
  EXPECT_EQ(report["wideByte"], refused);
  EXPECT_EQ(report["bytesNotAList"], refused);
  EXPECT_EQ(report["state"], json::parse(R"({"ok":true,"value":"registered"})"));
  EXPECT_EQ(report["together"], json::parse(R"([{"n":1},{"n":2},{"n":3},{"n":4},{"n":5}])"));
  EXPECT_EQ(report["fetched"], json::parse(R"({"common.loading":"加载中..."})"));
  EXPECT_EQ(std::ranges::count(calls_, "plugin:shell|open"), 0)
      << "shell commands never reach the handler";
  EXPECT_EQ(calls_.back(), "report");
}

TEST_F(ShellWindow, LinksForANewWindowGoToTheSystemHandlerAndNothingElseLoads) {
  // A stand-in for the desktop's default handler of web and mail links.
  const fs::path opened = home_.path() / "opened";
  fs::create_directories(home_.path() / "data" / "applications");
  fs::create_directories(home_.path() / "config");
  const fs::path probe = home_.path() / "probe.sh";
  write_bytes(probe, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
  fs::permissions(probe, fs::perms::owner_all);
  write_bytes(home_.path() / "data" / "applications" / "tarnwick-probe.desktop",
              "[Desktop Entry]\nType=Application\nName=Probe\nExec=" + probe.string() +
                  " %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n");
  write_bytes(home_.path() / "config" / "mimeapps.list",
              "[Default Applications]\nx-scheme-handler/https=tarnwick-probe.desktop\n"
              "x-scheme-handler/mailto=tarnwick-probe.desktop\n");

  // Once the page has reported, click both links and wait until the handler has run twice:
  // the shell has decided the clicks, and the navigation away before them.
  std::string launched;
  std::vector<GObject*> views_after_clicks;
  std::pair<std::string, bool> address;
  after_report_ = [&] {
    // A user's clicks, through the X server's test extension.
    g_spawn_command_line_async(
        "xdotool mousemove 300 400 click 1 sleep 0.2 mousemove 900 400 click 1", nullptr);
    every_50ms_until([&] {
      launched = read_bytes(opened);
      if (std::ranges::count(launched, '\n') < 2) return false;
      views_after_clicks = web_views();
      if (views_after_clicks.size() == 1) address = address_of(views_after_clicks.front());
      close_all_windows();
      return true;
    });
  };

  const json report = run_page(LINK_CHECKS);
  ASSERT_FALSE(report.contains("crash")) << report.dump();
  EXPECT_EQ(report["theme"], "ocean");
  EXPECT_EQ(launched, "https://example.com/opened-by-page\nmailto:someone@example.com\n");
  EXPECT_EQ(views_after_clicks.size(), 1u) << "no web view is made for a new window";
  EXPECT_EQ(address.first, "tarnwick://localhost/index.html") << "navigation away is refused";
  EXPECT_FALSE(address.second) << "a navigation is loading";

  // The engine keeps its storage in the given folder, nowhere else under the data home.
  const fs::path data_home = home_.path() / "data";
  EXPECT_TRUE(fs::is_directory(storage_folder()));
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(data_home))
    entries.push_back(entry.path().filename());
  std::ranges::sort(entries);
  EXPECT_EQ(entries, (std::vector<std::string>{"applications", "com.pellorin.tarnwick"}));
}

}  // namespace
