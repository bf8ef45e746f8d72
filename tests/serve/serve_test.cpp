/*
 * Tests the built tarnwick-serve program from outside, as a child process. Each test gives it a
 * temporary home through the environment, reads the port from its first output line, and sends
 * commands as HTTP POSTs to /invoke/<command>, comparing status and JSON body. ServeProcess builds
 * the command line and environment, while the Serve fixture owns the home, the process and the
 * client. start must come before any post, and stop followed by start restarts over the same home,
 * so the books carry over. The last tests run the program directly and expect it to exit with
 * status 1 and a single line on stderr.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace {

// What the bridge is started with: a home of its own, and settings that replace or
// join the environment made from it ("NAME=value").
std::vector<std::string> environment_of(const std::filesystem::path& home,
                                        const std::vector<std::string>& settings) {
  // All three base entries come from the home, so a setting that names one of them, such as
  // XDG_CONFIG_HOME, takes its place.
  std::vector<std::string> env = {"XDG_DATA_HOME=" + (home / "data").string(),
                                  "XDG_CONFIG_HOME=" + (home / "config").string(),
                                  "HOME=" + home.string()};
  for (const std::string& setting : settings) {
    // The name keeps its '=', so "XDG_CONFIG_HOME=/x" gives "XDG_CONFIG_HOME=". That erases only
    // the entry of exactly that name before the setting is appended.
    const std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(name); });
    env.push_back(setting);
  }
  return env;
}

// The built tarnwick-serve over a data home of its own.
class ServeProcess : public ChildProcess {
 public:
  // Asks for port 0, so the port actually used is known only from the first output line, which
  // start reads.
  explicit ServeProcess(const std::filesystem::path& home,
                        const std::vector<std::string>& settings = {})
      : ChildProcess({TARNWICK_SERVE_PATH, "--port", "0"}, environment_of(home, settings),
                     PIPE_STDOUT | PIPE_STDERR) {}
};

struct Reply {
  int status;
  std::string body;
};

// Lets EXPECT_EQ compare whole replies and print status and body when they differ.
bool operator==(const Reply& a, const Reply& b) { return a.status == b.status && a.body == b.body; }
std::ostream& operator<<(std::ostream& out, const Reply& r) {
  return out << r.status << ' ' << r.body;
}

class Serve : public testing::Test {
 protected:
  // Starts the bridge and connects to the port it prints.
  void start(const std::vector<std::string>& settings = {}) {
    process_ = std::make_unique<ServeProcess>(home_.path(), settings);
    std::string line = process_->first_line();
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_TRUE(line.starts_with(prefix) && line.ends_with("/")) << line;
    int port = std::stoi(line.substr(prefix.size()));
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    // A password call takes seconds on a loaded machine.
    client_->set_read_timeout(120);
  }

  Reply post(const std::string& command, const std::string& body,
             const std::string& type = "application/json") {
    // type is sent as the Content-Type, which decides how the bridge reads the body.
    auto result = client_->Post("/invoke/" + command, body, type);
    EXPECT_TRUE(result) << httplib::to_string(result.error());
    // A transport failure gives status 0 and an empty body, which matches no expected reply, so
    // the later comparison fails as well.
    if (!result) return {0, ""};
    // Every answer, errors included, must be labelled JSON.
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    return {result->status, result->body};
  }

  TempDir home_;
  std::unique_ptr<ServeProcess> process_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(Serve, AnswersCommandCallsOverLoopbackHttp) {
  start();
  EXPECT_EQ(post("cmd_has_setup", "{}"), (Reply{200, "false"}));
  // cmd_lock takes no arguments, so a body that is not JSON is still accepted.
  EXPECT_EQ(post("cmd_lock", "anything", "text/plain"), (Reply{200, "true"}));
  EXPECT_EQ(post("cmd_unlock", "{}"),
            (Reply{400, R"("invalid args `password` for command `cmd_unlock`: command )"
                        R"(cmd_unlock missing required key password")"}));
  // Under text/plain the body reaches the command as bytes, not parsed keys, so the password key
  // has no value.
  EXPECT_EQ(post("cmd_unlock", R"({"password":"20000101"})", "text/plain"),
            (Reply{400, R"("invalid args `password` for command `cmd_unlock`: command )"
                        R"(cmd_unlock expected a value for key password but the IPC call used )"
                        R"(a bytes payload")"}));
  Reply bad_json = post("cmd_unlock", R"({"password":)");
  EXPECT_EQ(bad_json.status, 400);
  EXPECT_TRUE(nlohmann::json::parse(bad_json.body).is_string()) << bad_json.body;
  // Command names are matched case-sensitively, and the 404 comes before the body is parsed, so
  // even a cut-off body gets it.
  EXPECT_EQ(post("cmd_Lock", "{}"), (Reply{404, R"("Command cmd_Lock not found")"}));
  EXPECT_EQ(post("cmd_Lock", R"({"password":)"), (Reply{404, R"("Command cmd_Lock not found")"}));
  EXPECT_EQ(post("cmd_get_accounts", "{}"), (Reply{400, R"("应用已锁定，请先输入密码")"}));
}

TEST_F(Serve, AnswersEveryMalformedBodyWith400AndAJsonString) {
  start();
  const std::vector<std::string> bodies = {
      R"({"password":1e400})",  // beyond the largest double
      R"({"password":-1e400})",
      "{\"password\":\"\xff\"}",          // not UTF-8
      "{\"password\":\"\xed\xa0\x80\"}",  // a surrogate's UTF-8 form
      R"({"password":"\ud800"})",         // a lone surrogate escaped
      R"({"password":)",                  // cut off
      "",
  };
  for (const std::string& body : bodies) {
    Reply reply = post("cmd_unlock", body);
    EXPECT_EQ(reply.status, 400) << body;
    // The parser refuses text that is not UTF-8.
    auto text = nlohmann::json::parse(reply.body, nullptr, false);
    EXPECT_TRUE(text.is_string()) << body << " answered " << reply.body;
  }
  // The invalid byte in the name comes back as U+FFFD, keeping the reply valid UTF-8.
  EXPECT_EQ(post("cmd_\xff", "{}"), (Reply{404, "\"Command cmd_\xef\xbf\xbd not found\""}));
}

TEST_F(Serve, AnswersAnErrorTextWithAPathThatIsNotUtf8AsValidJson) {
  // A folder name with a non-UTF-8 byte, and a plain file where the app's key folder should be, so
  // creating that folder fails.
  const auto config = home_.path() / "config\xff";
  std::filesystem::create_directories(config);
  write_bytes(config / "com.pellorin.tarnwick", "where the protection key's folder belongs");
  start({"XDG_CONFIG_HOME=" + config.string()});
  Reply reply = post("cmd_set_password", R"({"password":"20000101"})");
  EXPECT_EQ(reply.status, 400);
  auto text = nlohmann::json::parse(reply.body, nullptr, false);
  ASSERT_TRUE(text.is_string()) << reply.body;
  EXPECT_TRUE(text.get<std::string>().starts_with("CryptProtectData 失败: ")) << reply.body;
  // The path in the error carries the replacement character where the 0xff byte was.
  EXPECT_NE(text.get<std::string>().find(home_.path().string() +
                                         "/config\xef\xbf\xbd/com.pellorin.tarnwick"),
            std::string::npos)
      << reply.body;
}

TEST_F(Serve, ServesThePageFilesFromTheEmbeddedTableByTheWindowsLookup) {
  start();
  // DIST_DIR holds the built page files that the served bodies must match byte for byte.
  const std::filesystem::path page = DIST_DIR;
  struct Case {
    std::string path;
    std::filesystem::path file;
    std::string content_type;
  };
  const std::vector<Case> cases = {
      {"/", "index.html", "text/html"},
      {"/index.html", "index.html", "text/html"},
      {"/index", "index.html", "text/html"},
      {"/js/app.js", "js/app.js", "text/javascript"},
      {"/no/such/file", "index.html", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto answer = client_->Get(c.path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), c.content_type);
    EXPECT_EQ(answer->body, read_bytes(page / c.file));
  }
}

TEST_F(Serve, KeepsTheBooksAcrossARestartOfTheBridge) {
  start();
  Reply salt =
      post("cmd_set_password", R"({"password":"20000101"})", "application/json; charset=utf-8");
  EXPECT_EQ(salt.status, 200);
  EXPECT_EQ(nlohmann::json::parse(salt.body).get<std::string>().size(), 24u);
  Reply posted =
      post("cmd_post_transaction",
           R"({"date":"2024-06-01","memo":"跨进程","entries":[[1,10,0,null],[7,0,10,null]]})");
  EXPECT_EQ(posted.status, 200) << posted.body;

  // Restarting over the same home_ must find the books again, locked until unlocked.
  process_->stop();
  start();
  EXPECT_EQ(post("cmd_is_unlocked", "{}"), (Reply{200, "false"}));
  EXPECT_EQ(post("cmd_unlock", R"({"password":"20000101"})"), (Reply{200, "true"}));
  Reply listed = post("cmd_get_transactions", "{}");
  ASSERT_EQ(listed.status, 200);
  EXPECT_EQ(nlohmann::json::parse(listed.body)[0]["memo"], "跨进程");
}

TEST_F(Serve, KeepsTheBooksInADataFolderWhosePathIsNotUtf8) {
  const std::string data_home = "XDG_DATA_HOME=" + (home_.path() / "data\xff").string();
  start({data_home});
  ASSERT_EQ(post("cmd_set_password", R"({"password":"20000101"})").status, 200);
  Reply posted = post("cmd_post_transaction",
                      R"({"date":"2024-06-01","memo":"","entries":[[1,10,0,null],[7,0,10,null]]})");
  EXPECT_EQ(posted.status, 200) << posted.body;

  process_->stop();
  start({data_home});
  EXPECT_EQ(post("cmd_unlock", R"({"password":"20000101"})"), (Reply{200, "true"}));
  Reply listed = post("cmd_get_transactions", "{}");
  ASSERT_EQ(listed.status, 200);
  EXPECT_EQ(nlohmann::json::parse(listed.body).size(), 1u);
  EXPECT_TRUE(
      std::filesystem::exists(home_.path() / "data\xff" / "com.pellorin.tarnwick" / "tarnwick.db"));
}

// As the window, the bridge runs under the locale of its environment.
TEST_F(Serve, AnswersTheSameUnderAUserLocale) {
  // LOCPATH points the C library at the test's own locale files.
  start({"LOCPATH=" TEST_LOCPATH, "LC_ALL=tr_TR.UTF-8"});
  // Turkish lowers "I" to a dotless i: the type's name is compared in ASCII.
  EXPECT_EQ(post("cmd_unlock", "{}", "APPLICATION/JSON"),
            (Reply{400, R"("invalid args `password` for command `cmd_unlock`: command )"
                        R"(cmd_unlock missing required key password")"}));
  process_->stop();

  start({"LOCPATH=" TEST_LOCPATH, "LC_ALL=de_DE.UTF-8"});
  ASSERT_EQ(post("cmd_set_password", R"({"password":"20000101"})").status, 200);
  // Debit 100 against credit 90 leaves 10, so the post is refused. The figures use '.', not the
  // German ',' separator.
  EXPECT_EQ(post("cmd_post_transaction",
                 R"({"date":"2024-06-01","memo":"","entries":[[1,100,0,null],[7,0,90,null]]})"),
            (Reply{400, R"("借贷不平衡：借方 100.00，贷方 90.00，差额 10.00")"}));
  // Reading numbers does not follow the locale either.
  EXPECT_EQ(
      post("cmd_post_transaction",
           R"({"date":"2024-06-01","memo":"","entries":[[1,100.25,0,null],[7,0,90.5,null]]})"),
      (Reply{400, R"("借贷不平衡：借方 100.25，贷方 90.50，差额 9.75")"}));
}

TEST_F(Serve, EndsWithTheStartUpStopMessage) {
  auto dir = home_.path() / "data" / "com.pellorin.tarnwick";
  std::filesystem::create_directories(dir);
  // A key file holding only a newline counts as empty, so the start stops before printing its
  // listening line.
  write_bytes(dir / ".tnk_dbkey", "\n");
  ServeProcess process(home_.path());
  EXPECT_EQ(process.first_line(), "");
  EXPECT_EQ(process.wait(), 1);
  EXPECT_EQ(process.rest_of_stderr(),
            "数据库密钥文件为空：" + (dir / ".tnk_dbkey").string() + "\n");
}

TEST_F(Serve, PrintsNothingOfTheDatabaseEnginesOwnForAWrongKey) {
  auto dir = home_.path() / "data" / "com.pellorin.tarnwick";
  std::filesystem::create_directories(dir);
  // The first start creates the database with a key of 64 '1's. The second start, with 64 '2's,
  // must fail with the app's own single-line text.
  write_bytes(dir / ".tnk_dbkey", std::string(64, '1'));
  start();  // makes the encrypted database with that key
  process_->stop();

  write_bytes(dir / ".tnk_dbkey", std::string(64, '2'));
  ServeProcess process(home_.path());
  EXPECT_EQ(process.first_line(), "");
  EXPECT_EQ(process.wait(), 1);
  EXPECT_EQ(process.rest_of_stderr(),
            "无法打开加密数据库（密钥不匹配或数据库损坏）: file is not a database\n");
}

}  // namespace
