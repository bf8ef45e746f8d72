/*
 * Holds the entry builders and the fixture that the ledger tests share. debit and credit build
 * one-sided EntryInput lines with no memo. Books opens a fresh database for each test and keeps
 * its connection lock held until the test ends. Its helpers post, void, add accounts and look up
 * ids, and they record failures without ending the test.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "ledger/posting.hpp"
#include "support/sql.hpp"

namespace tarnwick {

inline EntryInput debit(std::int64_t account_id, double amount) {
  return EntryInput{account_id, amount, 0.0, std::nullopt};
}

inline EntryInput credit(std::int64_t account_id, double amount) {
  return EntryInput{account_id, 0.0, amount, std::nullopt};
}

// A fresh in-memory database with the default chart of accounts, held locked as the
// command layer holds it, and helpers to fill it.
class Books : public ::testing::Test {
 protected:
  void SetUp() override {
    auto db = open_in_memory();
    ASSERT_TRUE(db.has_value()) << db.error();
    db_.emplace(std::move(*db));
    // The lock is held for the whole test, so every helper and every call under test goes through
    // this one Connection.
    auto guard = db_->conn.lock();
    ASSERT_TRUE(guard.has_value());
    guard_.emplace(std::move(*guard));
  }

  Connection& conn() { return **guard_; }

  std::int64_t id_of(const std::string& code) {
    // The code is pasted into the SQL text, so it must not contain a quote.
    return std::stoll(query_value(conn(), "SELECT id FROM accounts WHERE code = '" + code + "'"));
  }

  std::int64_t add_account(const std::string& code, const std::string& type,
                           std::optional<std::int64_t> parent_id = std::nullopt) {
    std::string parent = parent_id ? std::to_string(*parent_id) : "NULL";
    execute(conn(), "INSERT INTO accounts (code, name, type, parent_id) VALUES ('" + code +
                        "', 'Account " + code + "', '" + type + "', " + parent + ")");
    // Returns the rowid of the INSERT just above it on the same connection.
    return conn().last_insert_rowid();
  }

  std::int64_t post(const std::string& date, const std::vector<EntryInput>& lines) {
    auto posted = post_transaction(conn(), date, "", lines);
    EXPECT_TRUE(posted.has_value()) << posted.error();
    // A failed post is recorded, and 0 is returned so that the test keeps running.
    return posted ? posted->id : 0;
  }

  void void_it(std::int64_t id) {
    auto voided = void_transaction(conn(), id);
    EXPECT_TRUE(voided.has_value()) << voided.error();
  }

  std::string count(const std::string& table) {
    return query_value(conn(), "SELECT count(*) FROM " + table);
  }

 private:
  std::optional<Database> db_;
  // Declared after db_, so it is destroyed first and releases the lock before the database closes.
  std::optional<Guarded<Connection>::Guard> guard_;
};

}  // namespace tarnwick
