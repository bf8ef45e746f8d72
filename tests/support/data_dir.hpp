#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/init_app_state.hpp"
#include "base/file_system.hpp"
#include "base/identity.hpp"
#include "crypto/digest.hpp"
#include "crypto/hex.hpp"
#include "crypto/key_wrap.hpp"
#include "crypto/protected_key_file.hpp"
#include "crypto/scoped_env.hpp"
#include "crypto/test_bytes.hpp"
#include "db/database.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick {

// Key material computed outside this code (OpenSSL's `openssl kdf ... PBKDF2` and
// Python's hashlib.pbkdf2_hmac, SHA-512, 600000 rounds, 32 bytes), so a prepared data
// directory costs no key derivation and the program's own derivation is checked against it.
inline const std::string KNOWN_PASSWORD = "20000101";
inline const Bytes KNOWN_SALT = from_hex("00112233445566778899aabbccddeeff");
inline const Bytes KNOWN_PASSWORD_KEY =
    from_hex("bc506363cff78faa7dfff2b3758ff8d071e07051f33a75671e230040c0225c4a");
// The answer's UTF-8 bytes salted with SHA-256 of the recovery salt string.
inline const std::string KNOWN_QUESTION = "最喜欢的颜色？";
inline const std::string KNOWN_ANSWER = "蓝色";
inline const Bytes KNOWN_RECOVERY_KEY =
    from_hex("8c22fd64fd775013108ca265d4f31efe88e18eee3dfd781dcb7d332b8d08758b");
inline const Bytes KNOWN_MASTER_KEY = counting_bytes(32);

inline std::string key_text_of(const Bytes& master_key) { return to_hex(sha256(master_key)); }

// A home of its own for each test: the data directory under XDG_DATA_HOME and the
// user's protection key under XDG_CONFIG_HOME, both inside a temporary folder.
class DataDirTest : public testing::Test {
 protected:
  std::filesystem::path dir() const { return home_.path() / "data" / BUNDLE_IDENTIFIER; }
  std::string file(const std::string& name) const { return (dir() / name).string(); }
  std::string db_path() const { return file("tarnwick.db"); }
  // The user's configuration folder, where the protection key lives.
  std::filesystem::path config_home() const { return home_.path() / "config"; }

  // The program's start over the data directory, as after a restart: locked.
  std::unique_ptr<AppStateLock> start() { return std::make_unique<AppStateLock>(init_app_state()); }

  // The files a set-up with KNOWN_PASSWORD leaves, and the encrypted database with
  // the default chart of accounts.
  void prepare_set_up(bool with_recovery) {
    std::filesystem::create_directories(dir());
    write(".tnk_master_key", wrap(KNOWN_MASTER_KEY, KNOWN_PASSWORD_KEY));
    write(".tnk_salt", KNOWN_SALT);
    auto saved = write_key_file(file(".tnk_dbkey"), bytes_of(key_text_of(KNOWN_MASTER_KEY)));
    ASSERT_TRUE(saved.has_value()) << saved.error();
    auto db = open_encrypted(db_path(), key_text_of(KNOWN_MASTER_KEY));
    ASSERT_TRUE(db.has_value()) << db.error();
    if (!with_recovery) return;
    write(".tnk_recovery", wrap(KNOWN_MASTER_KEY, KNOWN_RECOVERY_KEY));
    write(".tnk_squestion", bytes_of(KNOWN_QUESTION));
    write(".tnk_sqhash", bytes_of(sha256_hex(KNOWN_ANSWER)));
  }

  void write(const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(dir());
    auto written = write_file_atomically(file(name), bytes);
    ASSERT_TRUE(written.has_value()) << written.error();
  }

  std::string read(const std::string& name) const { return read_bytes(dir() / name); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir() / name); }

  std::chrono::system_clock::time_point modified(const std::string& name) const {
    struct stat info;
    EXPECT_EQ(::stat(file(name).c_str(), &info), 0);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) +
            std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  }

 private:
  static Bytes wrap(const Bytes& plaintext, const Bytes& key) {
    auto blob = wrap_key(plaintext, key);
    EXPECT_TRUE(blob.has_value());
    return blob.value_or(Bytes());
  }

  TempDir home_;
  ScopedEnv data_home_{"XDG_DATA_HOME", (home_.path() / "data").string()};
  ScopedEnv config_home_{"XDG_CONFIG_HOME", (home_.path() / "config").string()};
};

}  // namespace tarnwick
