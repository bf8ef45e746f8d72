#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <functional>

#include "crypto/file_size_limit.hpp"
#include "db/sqlite.hpp"
#include "invoke.hpp"
#include "ledger/posting.hpp"
#include "support/data_dir.hpp"
#include "support/fake_clock.hpp"
#include "support/sql.hpp"

namespace tarnwick {
namespace {

constexpr const char* ALREADY_SET_UP = "密码已设置，请先解锁再重新设置密码";
constexpr const char* RESET_INSTEAD =
    "密码已设置，但密码文件缺失，无法解锁；请通过安全问题重设密码";
constexpr const char* KEYS_MISSING =
    "数据库已加密，但其密钥文件缺失，无法设置新密码；请从备份恢复数据目录中的密钥文件";
// These six files make up the key_files() snapshot. .tnk_attempts and .tnk_journal are not in it
// and are checked on their own.
const std::vector<std::string> KEY_FILES = {".tnk_master_key", ".tnk_salt",      ".tnk_dbkey",
                                            ".tnk_recovery",   ".tnk_squestion", ".tnk_sqhash"};

std::string base64_decoded(const std::string& text) {
  // EVP_DecodeBlock writes three bytes for every four input characters and counts padding as zero
  // bytes. The resize then drops one byte per trailing '='. Example: a 24-character salt ending in
  // "==" yields 18 bytes, less 2, which gives the 16-byte salt.
  std::string out(text.size(), '\0');
  int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                             reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(text.size()));
  // A negative size means the text was not valid base64.
  EXPECT_GE(size, 0);
  out.resize(static_cast<std::size_t>(size) - (text.ends_with("==") ? 2 : text.ends_with("=")));
  return out;
}

class PasswordSetUp : public DataDirTest {
 protected:
  Answer call(const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
    return invoke(*state_, name, args.dump());
  }
  Answer set_password(const nlohmann::json& args) { return call("cmd_set_password", args); }
  // Replacing state_ discards the old state and whatever it had unlocked.
  void restart() { state_ = start(); }

  // Books of an earlier version that knew no password, with one posting.
  void make_plaintext_books() {
    std::filesystem::create_directories(dir());
    // The books are written through a plain connection with init_schema, so they stand as
    // unencrypted books with one posting memo'd "kept", dated 2023-01-01, between accounts 1 and
    // 7.
    auto conn = Connection::open(db_path());
    ASSERT_TRUE(conn.has_value());
    Database plain{Guarded<Connection>(std::move(*conn))};
    ASSERT_TRUE(init_schema(plain).has_value());
    auto kept = post_transaction(**plain.conn.lock(), "2023-01-01", "kept",
                                 {{1, 5.0, 0.0, std::nullopt}, {7, 0.0, 5.0, std::nullopt}});
    ASSERT_TRUE(kept.has_value()) << kept.error();
  }

  // The database key text that .tnk_dbkey protects.
  std::string stored_key_text() {
    auto key_file = read_key_file(file(".tnk_dbkey"));
    EXPECT_TRUE(key_file.has_value());
    // Beyond opening, the key file must be marked protected.
    EXPECT_TRUE(key_file->is_protected);
    return std::string(key_file->content.begin(), key_file->content.end());
  }

  std::map<std::string, std::string> key_files() {
    std::map<std::string, std::string> files;
    for (const auto& name : KEY_FILES) files[name] = exists(name) ? read(name) : "<none>";
    return files;
  }

  std::string post(const std::string& memo) {
    // Posts 10.0 from account 1 to account 7. The expectations elsewhere rely on its memo, which
    // each test chooses.
    Answer posted = call("cmd_post_transaction",
                         {{"date", "2024-06-01"},
                          {"memo", memo},
                          {"entries", {{1, 10.0, 0.0, nullptr}, {7, 0.0, 10.0, nullptr}}}});
    EXPECT_TRUE(posted.ok) << posted.json;
    return posted.json;
  }
  void post_refused() {
    // The same posting must be refused with the locked message. This shows that a refused or
    // failed set-up did not leave the program unlocked.
    EXPECT_EQ(call("cmd_post_transaction",
                   {{"date", "2024-06-01"},
                    {"memo", "lost"},
                    {"entries", {{1, 10.0, 0.0, nullptr}, {7, 0.0, 10.0, nullptr}}}}),
              failure("应用已锁定，请先输入密码"));
  }
  std::vector<std::string> memos() {
    std::vector<std::string> out;
    // Memos come in the order cmd_get_transactions lists them; the tests expect the newest first.
    for (const auto& t : nlohmann::json::parse(call("cmd_get_transactions").json)) {
      out.push_back(t["memo"]);
    }
    return out;
  }

  FakeClock clock_{LocalDate{2024, 6, 15}};
  ScopedClock scoped_clock_{clock_};
  std::unique_ptr<AppStateLock> state_;
};

TEST_F(PasswordSetUp, AFirstSetUpMovesTheBooksOntoTheEncryptedFileAndUnlocks) {
  restart();
  // A counter left from before must be removed by a successful set-up.
  write(".tnk_attempts", bytes_of("3"));
  Answer answer = set_password({{"password", "20240615"}, {"securityQuestion", nullptr}});
  ASSERT_TRUE(answer.ok) << answer.json;
  // The answer is the salt as base64 text: 24 characters ending in "==", which decode to the 16
  // bytes of .tnk_salt.
  std::string salt_text = nlohmann::json::parse(answer.json);
  EXPECT_EQ(salt_text.size(), 24u);
  EXPECT_TRUE(salt_text.ends_with("=="));
  EXPECT_EQ(base64_decoded(salt_text), read(".tnk_salt"));
  EXPECT_EQ(read(".tnk_salt").size(), 16u);
  EXPECT_EQ(read(".tnk_master_key").size(), 60u);
  EXPECT_EQ(stored_key_text().size(), 64u);
  // A null question writes none of the recovery files.
  for (const char* name : {".tnk_recovery", ".tnk_squestion", ".tnk_sqhash", ".tnk_attempts"}) {
    EXPECT_FALSE(exists(name)) << name;
  }
  // The books on disk are encrypted, and the state keeps the fixture's directory as its data
  // folder.
  EXPECT_EQ(is_plaintext_database(db_path()), false);
  EXPECT_EQ((*state_->lock())->data_dir, dir());

  EXPECT_EQ(call("cmd_is_unlocked"), success("true"));
  post("after set-up");

  restart();
  // After a restart the program is locked again, and the set-up password opens the posting made
  // before the restart.
  EXPECT_EQ(call("cmd_is_unlocked"), success("false"));
  EXPECT_EQ(call("cmd_unlock", {{"password", "20240615"}}), success("true"));
  EXPECT_EQ(memos(), std::vector<std::string>{"after set-up"});
}

TEST_F(PasswordSetUp, ThePlaintextBooksOfAnEarlierVersionAreEncryptedWithTheirRows) {
  make_plaintext_books();
  restart();
  ASSERT_TRUE(set_password({{"password", "20240615"}}).ok);
  EXPECT_EQ(is_plaintext_database(db_path()), false);
  // The migration leaves no tarnwick.db.enc behind, and the old posting survives encryption.
  EXPECT_FALSE(exists("tarnwick.db.enc"));
  EXPECT_EQ(memos(), std::vector<std::string>{"kept"});
}

// Books that cannot be moved onto the encrypted file leave no password that would open
// nothing: the key files are put back as they were, and a later set-up works.
TEST_F(PasswordSetUp, ASetUpWhoseBooksCannotBeEncryptedLeavesTheKeyFilesAsTheyWere) {
  make_plaintext_books();
  restart();
  const auto before = key_files();
  {
    // For this scope, a 16 KiB file size limit makes writing the encrypted copy fail with a disk
    // I/O error.
    FileSizeLimit disk_full_for_the_books(16 * 1024);
    Answer failed = set_password(
        {{"password", "20240615"}, {"securityQuestion", "问"}, {"securityAnswer", "答"}});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed, failure("加密迁移失败: disk I/O error"));
  }
  // The snapshot taken before the attempt matches again. No journal remains, the books stay
  // unencrypted, and the program stays locked.
  EXPECT_EQ(key_files(), before);
  EXPECT_FALSE(exists(".tnk_journal"));
  EXPECT_EQ(is_plaintext_database(db_path()), true);
  post_refused();

  // Once the limit is gone, a plain set-up succeeds and the old posting is kept.
  ASSERT_TRUE(set_password({{"password", "20240615"}}).ok);
  EXPECT_EQ(memos(), std::vector<std::string>{"kept"});
}

// What stands at the books' name but cannot be read as a file is neither unencrypted
// books nor encrypted ones: the set-up refuses with its cause and writes nothing.
struct UnreadableBooks {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  const char* cause;
};

void PrintTo(const UnreadableBooks& c, std::ostream* out) { *out << c.name; }

class ASetUpOver : public PasswordSetUp, public testing::WithParamInterface<UnreadableBooks> {};

TEST_P(ASetUpOver, BooksThatCannotBeReadIsRefusedWithItsCause) {
  std::filesystem::create_directories(dir());
  GetParam().make(db_path());
  restart();
  EXPECT_EQ(set_password(
                {{"password", "20240615"}, {"securityQuestion", "问"}, {"securityAnswer", "答"}}),
            failure("读取文件失败: " + db_path() + ": " + GetParam().cause));
  // Every key file is absent, so the refused set-up created none of them.
  for (const auto& [name, content] : key_files()) EXPECT_EQ(content, "<none>") << name;
  EXPECT_FALSE(exists(".tnk_journal"));
  EXPECT_FALSE(exists("tarnwick.db.enc"));
  post_refused();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ASetUpOver,
    testing::Values(
        UnreadableBooks{"pipe", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                        "Not a regular file"},
        UnreadableBooks{"folder",
                        [](const auto& path) { std::filesystem::create_directories(path / "x"); },
                        "Is a directory (os error 21)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The question is stored exactly as given, with leading blanks, a newline and quotes. The answer
// is trimmed before hashing, including an ideographic space (U+3000) as well as ordinary blanks.
TEST_F(PasswordSetUp, RecoveryFilesHoldTheTrimmedAnswerAndTheQuestionAsGiven) {
  restart();
  const std::string question = "  问题\n\"第二行\"";
  ASSERT_TRUE(set_password({{"password", "20240615"},
                            {"securityQuestion", question},
                            {"securityAnswer", " \u3000" + KNOWN_ANSWER + " "}})
                  .ok);
  EXPECT_EQ(read(".tnk_squestion"), question);
  EXPECT_EQ(read(".tnk_sqhash"), sha256_hex(KNOWN_ANSWER));
  // The recovery wrap opens with the key of the trimmed answer, computed outside this code.
  auto master_key = unwrap_key(bytes_of(read(".tnk_recovery")), KNOWN_RECOVERY_KEY);
  ASSERT_TRUE(master_key.has_value()) << master_key.error();
  EXPECT_EQ(key_text_of(*master_key), stored_key_text());

  EXPECT_EQ(call("cmd_get_security_question"), success(R"("  问题\n\"第二行\"")"));
  // Verify compares the answer as received, so the trailing blank trimmed at set-up now makes the
  // answer wrong.
  EXPECT_EQ(call("cmd_forgot_password_verify", {{"securityAnswer", KNOWN_ANSWER + " "}}),
            failure("安全问题答案错误"));
  EXPECT_EQ(call("cmd_forgot_password_verify", {{"securityAnswer", KNOWN_ANSWER}}),
            success(nlohmann::json(question).dump()));
}

struct RecoveryCase {
  const char* name;
  nlohmann::json args;
  bool writes_recovery;
};

void PrintTo(const RecoveryCase& c, std::ostream* out) { *out << c.name; }

class RecoveryFilesWhen : public PasswordSetUp, public testing::WithParamInterface<RecoveryCase> {};

TEST_P(RecoveryFilesWhen, AQuestionAndANonBlankAnswerAreGiven) {
  restart();
  nlohmann::json args = GetParam().args;
  args["password"] = "20240615";
  ASSERT_TRUE(set_password(args).ok);
  for (const char* name : {".tnk_recovery", ".tnk_squestion", ".tnk_sqhash"}) {
    EXPECT_EQ(exists(name), GetParam().writes_recovery) << name;
  }
}

// Recovery files are written only when a question key is present, even an empty one, and the
// answer is non-blank after trimming. A whitespace-only answer, a null answer or a missing
// question writes none of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryFilesWhen,
    testing::Values(
        RecoveryCase{
            "blank answer", {{"securityQuestion", "q"}, {"securityAnswer", " \t\n"}}, false},
        RecoveryCase{"no answer", {{"securityQuestion", "q"}, {"securityAnswer", nullptr}}, false},
        RecoveryCase{"no question", {{"securityAnswer", "a"}}, false},
        RecoveryCase{"empty question", {{"securityQuestion", ""}, {"securityAnswer", "a"}}, true}));

TEST_F(PasswordSetUp, AnInvalidPasswordWritesNothing) {
  restart();
  // Both a form error and a future date are refused before anything touches the disk: the
  // directory stays empty and the program stays locked.
  EXPECT_EQ(set_password({{"password", "2024-6-1"}}),
            failure("密码必须为 8 位数字（YYYYMMDD 年月日格式）"));
  EXPECT_EQ(set_password({{"password", "20240616"}}), failure("密码不能是未来的日期"));
  EXPECT_TRUE(std::filesystem::is_empty(dir()));
  EXPECT_EQ(call("cmd_get_accounts"), failure("应用已锁定，请先输入密码"));
}

// Setting a password up again must not lose the books: drawing a new master key would
// leave the encrypted file under a key that nothing stores any more.
TEST_F(PasswordSetUp, ALockedProgramRefusesToSetUpOverAnExistingPassword) {
  prepare_set_up(true);
  restart();
  const auto before = key_files();
  const std::string books = read("tarnwick.db");

  // While locked over an existing password, set-up is refused. The key files and the bytes of the
  // books stay unchanged, and the old password still unlocks.
  EXPECT_EQ(
      set_password({{"password", "20240101"}, {"securityQuestion", "q"}, {"securityAnswer", "a"}}),
      failure(ALREADY_SET_UP));
  EXPECT_EQ(key_files(), before);
  EXPECT_EQ(read("tarnwick.db"), books);
  EXPECT_EQ(call("cmd_is_unlocked"), success("false"));
  EXPECT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), success("true"));
}

// Where unlocking cannot work, the refusal points at what can: the security question,
// or the key files of a backup.
TEST_F(PasswordSetUp, EncryptedBooksWithoutTheirPasswordFilesAreNotGivenNewKeys) {
  prepare_set_up(true);
  // With the wrapped master key gone, unlocking cannot work, so the refusal points to the
  // security-question reset. That reset then succeeds from the remaining recovery files.
  std::filesystem::remove(file(".tnk_master_key"));
  restart();
  const auto before = key_files();
  EXPECT_EQ(set_password({{"password", "20240101"}}), failure(RESET_INSTEAD));
  EXPECT_EQ(key_files(), before);
  post_refused();

  EXPECT_EQ(call("cmd_forgot_password_reset",
                 {{"securityAnswer", KNOWN_ANSWER}, {"newPassword", "20240101"}}),
            success("true"));
  post("after reset");
  restart();
  // After the reset, the new password opens the posting made before the restart.
  EXPECT_EQ(call("cmd_unlock", {{"password", "20240101"}}), success("true"));
  EXPECT_EQ(memos(), std::vector<std::string>{"after reset"});
}

TEST_F(PasswordSetUp, AStoredDatabaseKeyWithoutAnyPasswordFileIsNotReplacedEither) {
  prepare_set_up(false);
  // The database key file is still present but the salt is not, so the set-up is refused with
  // KEYS_MISSING.
  std::filesystem::remove(file(".tnk_salt"));
  restart();
  const auto before = key_files();
  EXPECT_EQ(set_password({{"password", "20240101"}}), failure(KEYS_MISSING));
  EXPECT_EQ(key_files(), before);
}

TEST_F(PasswordSetUp, EncryptedBooksWhoseKeyFilesAreGoneAreNotGivenNewKeys) {
  prepare_set_up(false);
  for (const auto& name : KEY_FILES) std::filesystem::remove(file(name));
  restart();
  const std::string books = read("tarnwick.db");

  // With every key file gone but the books encrypted, the set-up is refused, creates no key file
  // and leaves the books' bytes as they were.
  EXPECT_EQ(set_password({{"password", "20240101"}}), failure(KEYS_MISSING));
  EXPECT_EQ(key_files(), (std::map<std::string, std::string>{
                             {".tnk_master_key", "<none>"}, {".tnk_salt", "<none>"},
                             {".tnk_dbkey", "<none>"}, {".tnk_recovery", "<none>"},
                             {".tnk_squestion", "<none>"}, {".tnk_sqhash", "<none>"}}));
  EXPECT_EQ(read("tarnwick.db"), books);
  // Key files restored from a backup still open the books.
  prepare_set_up(false);
  restart();
  EXPECT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), success("true"));
  EXPECT_EQ(call("cmd_get_transactions"), success("[]"));
}

TEST_F(PasswordSetUp, AnUnlockedProgramSetsUpAgainOverTheSameMasterKey) {
  prepare_set_up(true);
  restart();
  (*state_->lock())->crypto.set_key(KNOWN_MASTER_KEY);
  post("before");
  const auto before = key_files();
  write(".tnk_attempts", bytes_of("2"));

  ASSERT_TRUE(set_password({{"password", "20240101"}}).ok);
  // The new salt wraps the same master key. With no question given, the three recovery files keep
  // their bytes, and the counter file is removed.
  EXPECT_NE(read(".tnk_salt"), before.at(".tnk_salt"));
  EXPECT_EQ(stored_key_text(), key_text_of(KNOWN_MASTER_KEY));
  // Without a question the recovery files stay; the old answer still opens the same key.
  for (const char* name : {".tnk_recovery", ".tnk_squestion", ".tnk_sqhash"}) {
    EXPECT_EQ(read(name), before.at(name)) << name;
  }
  EXPECT_FALSE(exists(".tnk_attempts"));
  // The connection stays: the books go on where they were.
  post("after");
  EXPECT_EQ(memos(), (std::vector<std::string>{"after", "before"}));

  restart();
  // After a restart only the new password unlocks; the old one fails as a wrong password.
  EXPECT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), failure("密码错误"));
  EXPECT_EQ(call("cmd_unlock", {{"password", "20240101"}}), success("true"));
  EXPECT_EQ(memos(), (std::vector<std::string>{"after", "before"}));
}

TEST_F(PasswordSetUp, SettingUpAgainWithAQuestionReplacesTheRecoveryFiles) {
  prepare_set_up(true);
  restart();
  (*state_->lock())->crypto.set_key(KNOWN_MASTER_KEY);
  // A question together with a non-blank answer replaces all three recovery files, while the
  // master key stays the same.
  ASSERT_TRUE(set_password({{"password", "20240101"},
                            {"securityQuestion", "新问题"},
                            {"securityAnswer", KNOWN_ANSWER + "!"}})
                  .ok);
  EXPECT_EQ(call("cmd_forgot_password_verify", {{"securityAnswer", KNOWN_ANSWER + "!"}}),
            success(R"("新问题")"));
  EXPECT_EQ(stored_key_text(), key_text_of(KNOWN_MASTER_KEY));
}

// A set-up that failed midway wrote no books: it must not stand in the way of the next one.
class AfterASetUpThatFailed;

// spoil runs before the start and causes the failure. mend removes the cause before the retry.
// error_start is the prefix the failure text must begin with.
struct FailedSetUp {
  const char* name;
  std::function<void(AfterASetUpThatFailed&)> spoil;
  std::function<void(AfterASetUpThatFailed&)> mend;
  const char* error_start;
};

void PrintTo(const FailedSetUp& c, std::ostream* out) { *out << c.name; }

class AfterASetUpThatFailed : public PasswordSetUp,
                              public testing::WithParamInterface<std::tuple<FailedSetUp, bool>> {
 public:
  // A folder where the journal belongs: nothing can be committed.
  void block_journal() { std::filesystem::create_directories(file(".tnk_journal") + "/x"); }
  void unblock_journal() { std::filesystem::remove_all(file(".tnk_journal")); }
  // No protection key can be made where a plain file stands for the configuration folder.
  void block_protection_key() { write_bytes(config_home(), "not a folder"); }
  void unblock_protection_key() { std::filesystem::remove(config_home()); }
};

TEST_P(AfterASetUpThatFailed, ARetrySetsUpBooksThatSurviveARestart) {
  const auto& [failure_case, restart_before_retry] = GetParam();
  std::filesystem::create_directories(dir());
  failure_case.spoil(*this);
  restart();
  Answer failed = set_password({{"password", "20240101"}});
  ASSERT_FALSE(failed.ok);
  // Only the prefix of the failure text is compared.
  EXPECT_TRUE(
      nlohmann::json::parse(failed.json).get<std::string>().starts_with(failure_case.error_start))
      << failed.json;
  post_refused();

  failure_case.mend(*this);
  // The bool parameter chooses whether the retry runs in the same state as the failure or after a
  // restart.
  if (restart_before_retry) restart();
  // The retry uses a different password. Unlocking with it after a restart, and finding the
  // posting, shows that the retry's keys are the ones stored.
  ASSERT_EQ(set_password({{"password", "20240615"}}).ok, true);
  post("kept");
  restart();
  EXPECT_EQ(call("cmd_unlock", {{"password", "20240615"}}), success("true"));
  EXPECT_EQ(memos(), std::vector<std::string>{"kept"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AfterASetUpThatFailed,
    testing::Combine(testing::Values(FailedSetUp{"journal", [](auto& t) { t.block_journal(); },
                                                 [](auto& t) { t.unblock_journal(); },
                                                 "写入文件失败: Is a directory (os error 21)"},
                                     FailedSetUp{"database_key",
                                                 [](auto& t) { t.block_protection_key(); },
                                                 [](auto& t) { t.unblock_protection_key(); },
                                                 "CryptProtectData 失败: "}),
                     testing::Bool()),
    [](const auto& info) {
      // Gives names such as journal_restarted or database_key_same_run.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_restarted" : "_same_run");
    });

// A password pair without the database key file it goes with: a set-up cut short.
class APasswordWithoutItsDatabaseKey : public PasswordSetUp,
                                       public testing::WithParamInterface<bool> {
 protected:
  // Leaves only the password pair: the database key file and the books are removed before the
  // start, as after a set-up cut short.
  void SetUp() override {
    prepare_set_up(false);
    std::filesystem::remove(file(".tnk_dbkey"));
    std::filesystem::remove(db_path());
    restart();
  }
};

// Unlocking finishes the set-up: every posting from then on lands in the file.
TEST_F(APasswordWithoutItsDatabaseKey, IsFinishedByTheUnlock) {
  post_refused();
  // Unlocking writes .tnk_dbkey holding the known master key's text. A posting made afterwards
  // survives a restart.
  EXPECT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), success("true"));
  EXPECT_EQ(stored_key_text(), key_text_of(KNOWN_MASTER_KEY));
  post("kept");
  restart();
  EXPECT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), success("true"));
  EXPECT_EQ(memos(), std::vector<std::string>{"kept"});
}

// Whether unlocked first or not, a set-up that answers success keeps what is posted after it.
TEST_P(APasswordWithoutItsDatabaseKey, GivesWayToASetUpWhosePostingsSurvive) {
  // A true parameter unlocks first. Either way, the set-up must succeed and its password must open
  // the posting after a restart.
  if (GetParam()) {
    ASSERT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), success("true"));
  }
  ASSERT_TRUE(set_password({{"password", "20240101"}}).ok);
  post("kept");
  restart();
  EXPECT_EQ(call("cmd_unlock", {{"password", "20240101"}}), success("true"));
  EXPECT_EQ(memos(), std::vector<std::string>{"kept"});
}

INSTANTIATE_TEST_SUITE_P(Cases, APasswordWithoutItsDatabaseKey, testing::Bool(),
                         [](const auto& info) { return info.param ? "unlocked" : "locked"; });

// Books created by a set-up that stopped before it saved their key: the password opens them.
TEST_F(PasswordSetUp, EncryptedBooksWithoutTheirDatabaseKeyOpenWithThePassword) {
  prepare_set_up(false);
  std::filesystem::remove(file(".tnk_dbkey"));
  {
    // Encrypted books are created with the known master key's text while .tnk_dbkey is absent, and
    // one posting is added.
    auto books = open_encrypted(db_path(), key_text_of(KNOWN_MASTER_KEY));
    ASSERT_TRUE(books.has_value());
    ASSERT_TRUE(post_transaction(**books->conn.lock(), "2024-01-01", "before",
                                 {{1, 5.0, 0.0, std::nullopt}, {7, 0.0, 5.0, std::nullopt}})
                    .has_value());
  }
  restart();
  // Encrypted books count as set up, so a new set-up is refused. The existing password opens both
  // the older posting and the newer one.
  EXPECT_EQ(set_password({{"password", "20240101"}}), failure(ALREADY_SET_UP));
  EXPECT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), success("true"));
  post("after");
  restart();
  EXPECT_EQ(call("cmd_unlock", {{"password", KNOWN_PASSWORD}}), success("true"));
  EXPECT_EQ(memos(), (std::vector<std::string>{"after", "before"}));
}

}  // namespace
}  // namespace tarnwick
