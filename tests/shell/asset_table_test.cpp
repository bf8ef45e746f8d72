/*
 * Checks the page files built into the program and the lookup that serves them. The embedded table
 * must give back every file under DIST_DIR byte for byte, with one script hash per .js file taken
 * over LF-only text. serve_asset is driven over a small TestAssets table to pin down its fallback
 * order. The app context and window icon built from the embedded assets are checked against fixed
 * values.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/asset_lookup.hpp"
#include "shell/embedded.hpp"
#include "support/temp_dir.hpp"
#include "test_assets.hpp"

namespace fs = std::filesystem;
using namespace tarnwick;

namespace {

const fs::path PAGE_FOLDER = DIST_DIR;

// Base64 of the SHA-256 of the bytes: 32 digest bytes encode to 44 characters, and EVP_EncodeBlock
// adds a terminating NUL, so 45 bytes hold it and the returned string ends at that NUL.
std::string base64_sha256(const std::string& bytes) {
  std::array<unsigned char, 32> digest{};
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_sha256(), nullptr);
  std::array<unsigned char, 45> text{};
  EVP_EncodeBlock(text.data(), digest.data(), digest.size());
  return reinterpret_cast<const char*>(text.data());
}

// Drops one CR before each LF and leaves lone CRs alone, because the search resumes at the LF that
// moved into the erased slot: "a\r\nb\r\n" becomes "a\nb\n", and "\r\r\n" becomes "\r\n".
std::string without_cr_before_lf(std::string text) {
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

// Paths relative to PAGE_FOLDER, sorted by their forward-slash form so the order does not depend
// on the directory walk; the empty default extension matches every file, since any string ends
// with "".
std::vector<fs::path> page_files(const std::string& extension = "") {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(PAGE_FOLDER)) {
    if (entry.is_regular_file() && entry.path().string().ends_with(extension)) {
      files.push_back(entry.path().lexically_relative(PAGE_FOLDER));
    }
  }
  std::ranges::sort(files, {}, [](const fs::path& p) { return p.generic_string(); });
  return files;
}

}  // namespace

TEST(EmbeddedAssets, EveryPageFileComesBackByteForByte) {
  const AssetTable table = embedded_asset_table();
  const auto files = page_files();
  ASSERT_FALSE(files.empty());
  // Equal counts, together with every file being found below, mean the table holds no extra
  // assets.
  EXPECT_EQ(table.assets().size(), files.size());
  for (const auto& file : files) {
    SCOPED_TRACE(file.generic_string());
    // Keys are "/" followed by the forward-slash relative path, e.g. "/js/app.js".
    const auto served = table.get("/" + file.generic_string());
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(*served, read_bytes(PAGE_FOLDER / file));
  }
  EXPECT_FALSE(table.get("index.html").has_value()) << "keys carry a leading slash";
  EXPECT_FALSE(table.get("/INDEX.HTML").has_value()) << "keys match exactly";
}

TEST(EmbeddedAssets, ScriptHashesAreTakenOverTheTextWithLfLineEnds) {
  const auto scripts = page_files(".js");
  const auto hashes = embedded_asset_table().script_hashes();
  // Hashes are compared by position, so script_hashes must list them in the same sorted path order
  // as page_files(".js").
  ASSERT_EQ(hashes.size(), scripts.size());
  for (size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE(scripts[i].generic_string());
    const std::string stored = read_bytes(PAGE_FOLDER / scripts[i]);
    // Without a CR in the stored file the two expected hashes below would be equal, and the test
    // could not tell which text was hashed.
    ASSERT_NE(stored.find("\r\n"), std::string::npos) << "page files keep CR LF line ends";
    EXPECT_EQ(hashes[i], "'sha256-" + base64_sha256(without_cr_before_lf(stored)) + "'");
    EXPECT_NE(hashes[i], "'sha256-" + base64_sha256(stored) + "'");
    // Eight characters of "'sha256-", 44 of Base64 and the closing quote make 53.
    EXPECT_EQ(hashes[i].size(), 53u);
  }
}

TEST(AssetLookup, TriesTheKeyThenHtmlThenIndexThenTheRootPage) {
  const TestAssets assets({
      {"/index.html", "root page"},
      {"/js/app.js", "script\r\n"},
      {"/about.html", "about page"},
      {"/docs.html", "docs page"},
      {"/docs/index.html", "docs folder page"},
      {"/guide/index.html", "guide folder page"},
      {"/locales/zh.json", "{}"},
  });
  struct Case {
    std::string path, bytes, content_type;
  };
  // A path without a leading slash gains one. "about" resolves to /about.html; "docs" takes
  // /docs.html ahead of /docs/index.html; "guide" has only /guide/index.html. Unknown or
  // differently cased paths fall back to /index.html, served as HTML.
  const std::vector<Case> cases = {
      {"", "root page", "text/html"},
      {"/", "root page", "text/html"},
      {"index.html", "root page", "text/html"},
      {"js/app.js", "script\r\n", "text/javascript"},
      {"/js/app.js", "script\r\n", "text/javascript"},
      {"locales/zh.json", "{}", "application/json"},
      {"about", "about page", "text/html"},
      {"docs", "docs page", "text/html"},
      {"guide", "guide folder page", "text/html"},
      {"no/such/file.css", "root page", "text/html"},
      {"JS/APP.JS", "root page", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("path \"" + c.path + "\"");
    const auto served = serve_asset(assets.table(), c.path);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->bytes, c.bytes);
    EXPECT_EQ(served->content_type, c.content_type);
  }
}

TEST(AssetLookup, FailsOnlyWhenTheRootPageIsMissingToo) {
  // With no /index.html in the table there is no fallback, so a miss returns nothing while a
  // present key is still served.
  const TestAssets assets(std::map<std::string, std::string>{{"/js/app.js", "script"}});
  EXPECT_FALSE(serve_asset(assets.table(), "missing.html").has_value());
  EXPECT_EQ(serve_asset(assets.table(), "js/app.js")->bytes, "script");
}

TEST(AppContext, HoldsTheOneWindowTheIdentityAndTheEmbeddedPage) {
  const auto context = build_app_context(embedded_asset_table());
  ASSERT_TRUE(context.has_value()) << context.error();
  const AppConfig& config = context->config;
  EXPECT_EQ(config.product_name, "Tarnwick");
  EXPECT_EQ(config.identifier, "com.pellorin.tarnwick");
  EXPECT_EQ(config.version, "1.0.2");
  EXPECT_TRUE(config.global_bridge);
  EXPECT_FALSE(config.security_policy.has_value());
  EXPECT_EQ(config.dev_server.host, "localhost");
  EXPECT_EQ(config.dev_server.port, 5173);
  EXPECT_EQ(config.dev_server.path, "/");

  ASSERT_EQ(config.windows.size(), 1u);
  const WindowSettings& window = config.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Tarnwick");
  EXPECT_EQ(window.width, 1200);
  EXPECT_EQ(window.height, 800);
  EXPECT_EQ(window.min_width, 900);
  EXPECT_EQ(window.min_height, 600);
  EXPECT_FALSE(window.max_width.has_value() || window.max_height.has_value());
  EXPECT_FALSE(window.center);
  EXPECT_TRUE(window.resizable && window.decorated);

  const PackageInfo& package = context->package;
  EXPECT_EQ(package.name, "Tarnwick");
  EXPECT_EQ(package.version.major, 1u);
  EXPECT_EQ(package.version.minor, 0u);
  EXPECT_EQ(package.version.patch, 2u);
  EXPECT_TRUE(package.version.pre_release.empty() && package.version.build_metadata.empty());
  EXPECT_EQ(package.package_name, "tarnwick-windows");
  EXPECT_TRUE(context->authority.granted_shell_commands.empty());
  // The context keeps the table it was built from, so the embedded root page comes back through
  // it.
  EXPECT_EQ(context->assets.get("/index.html"), embedded_asset_table().get("/index.html"));
}

TEST(AppContext, WindowIconIsTheFirstImageOfTheIconFileAsRgbaRowsFromTheTop) {
  const auto icon = embedded_window_icon();
  // The icon is 16 pixels wide with four bytes per pixel in R, G, B, A order and rows from the
  // top, so y = 15 is the bottom row.
  const auto pixel = [&](int x, int y) { return &icon[(y * 16 + x) * 4]; };
  EXPECT_LT(pixel(0, 0)[3], 64) << "rounded corner is transparent";
  // Upper middle: the shield's light indigo; bottom middle: the dark tile below it.
  const auto* shield = pixel(8, 4);
  EXPECT_EQ(shield[3], 255);
  EXPECT_GT(shield[2], 200);
  EXPECT_GT(shield[2], shield[0] + 60);
  const auto* tile = pixel(8, 15);
  EXPECT_EQ(tile[3], 255);
  EXPECT_LT(tile[0] + tile[1] + tile[2], 150);
}
