/*
 * Checks the read side of the ledger: listing accounts, listing and fetching transactions with
 * their entries, and listing one transaction's entries. The tests change rows directly with SQL to
 * cover ordering, filtering and limits, values that do not convert, entries whose account is
 * missing, and dropped tables. They show that a list skips a row it cannot convert while a single
 * read fails on it, and that each error joins a fixed prefix to the engine's message.
 */
#include "ledger/reads.hpp"

#include <gtest/gtest.h>

#include "ledger/books.hpp"

namespace tarnwick {
namespace {

using Reads = Books;

// Reduces accounts to their codes, so a whole ordering compares in one assertion.
std::vector<std::string> codes(const std::vector<Account>& accounts) {
  std::vector<std::string> out;
  for (const auto& a : accounts) out.push_back(a.code);
  return out;
}

std::vector<std::int64_t> ids(const std::vector<Transaction>& transactions) {
  std::vector<std::int64_t> out;
  for (const auto& t : transactions) out.push_back(t.id);
  return out;
}

TEST_F(Reads, ListsEveryAccountInByteOrderOfCode) {
  const std::int64_t cash = id_of("1000");
  add_account("10-01", "asset", cash);
  add_account("1000a", "asset");
  // An active flag of 0 reads as inactive and 2 as active; inactive accounts are still listed.
  execute(conn(), "UPDATE accounts SET is_active = 0 WHERE code = '1100'");
  execute(conn(), "UPDATE accounts SET is_active = 2 WHERE code = '1200'");

  auto accounts = list_accounts(conn());
  ASSERT_TRUE(accounts.has_value()) << accounts.error();
  // 17 is the 15 seeded accounts plus the two added here.
  ASSERT_EQ(accounts->size(), 17u);
  auto first_codes = codes(*accounts);
  first_codes.resize(5);
  // Order is by bytes: '-' (0x2D) sorts before '0' (0x30), so 10-01 comes first, and 1000 precedes
  // its extension 1000a.
  EXPECT_EQ(first_codes, (std::vector<std::string>{"10-01", "1000", "1000a", "1100", "1200"}));
  const Account& child = (*accounts)[0];
  EXPECT_EQ(child.parent_id, cash);
  EXPECT_EQ(child.type, "asset");
  EXPECT_TRUE(child.is_active);
  EXPECT_FALSE(child.created_at.empty());
  EXPECT_EQ((*accounts)[1].name, "现金");
  EXPECT_EQ((*accounts)[1].parent_id, std::nullopt);
  EXPECT_FALSE((*accounts)[3].is_active);
  EXPECT_TRUE((*accounts)[4].is_active);
}

TEST_F(Reads, ListsTransactionsByPostingOrderNewestFirst) {
  const std::int64_t first = post("2025-03-01", {debit(1, 1), credit(2, 1)});
  const std::int64_t second = post("2024-01-01", {debit(1, 2), credit(2, 2)});
  const std::int64_t third = post("2025-02-01", {debit(1, 3), credit(2, 3)});
  void_it(second);

  using Ids = std::vector<std::int64_t>;
  struct Case {
    std::optional<std::int64_t> limit;
    bool only_active;
    Ids expected;
  };
  // Order is by id, not date: second has the earliest date yet stays in the middle. A limit of 0
  // lists nothing, and -1 means no limit.
  const std::vector<Case> cases = {
      {std::nullopt, false, {third, second, first}},
      {std::nullopt, true, {third, first}},
      {2, false, {third, second}},
      {2, true, {third, first}},  // voided ones go before the limit counts
      {0, false, {}},
      {-1, false, {third, second, first}},
  };
  for (const auto& c : cases) {
    auto listed = list_transactions(conn(), c.limit, c.only_active);
    ASSERT_TRUE(listed.has_value()) << listed.error();
    EXPECT_EQ(ids(*listed), c.expected) << c.limit.value_or(-99) << " " << c.only_active;
  }

  auto all = list_transactions(conn(), std::nullopt, false);
  EXPECT_TRUE((*all)[1].is_voided);
  ASSERT_EQ((*all)[0].entries.size(), 2u);
  // Entries come back in line order, the debit first and then the credit.
  EXPECT_EQ((*all)[0].entries[0].debit_amount, 3.0);
  EXPECT_EQ((*all)[0].entries[1].credit_amount, 3.0);
}

TEST_F(Reads, GetsOneTransactionVoidedOrNotAndFailsOnAMissingId) {
  const std::int64_t id = post("2025-01-01", {debit(1, 1), credit(2, 1)});
  void_it(id);
  auto read = get_transaction(conn(), id);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_TRUE(read->is_voided);
  EXPECT_EQ(read->entries.size(), 2u);

  auto missing = get_transaction(conn(), id + 1);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), "查询事务失败: Query returned no rows");
}

TEST_F(Reads, ARowThatDoesNotConvertLeavesAListButFailsTheSingleRead) {
  const std::int64_t before = post("2025-01-01", {debit(1, 1), credit(2, 1)});
  const std::int64_t blob = post("2025-01-02", {debit(1, 1), credit(2, 1)});
  const std::int64_t wide = post("2025-01-03", {debit(1, 1), credit(2, 1)});
  execute(conn(), "UPDATE transactions SET memo = x'00ff' WHERE id = " + std::to_string(blob));
  execute(conn(),
          "UPDATE transactions SET is_voided = 4294967296 WHERE id = " + std::to_string(wide));

  auto listed = list_transactions(conn(), std::nullopt, false);
  ASSERT_TRUE(listed.has_value()) << listed.error();
  // Rows whose memo is a blob, or whose flag does not fit in 32 bits, are skipped by the list,
  // while a single read of either reports the conversion error with its column index.
  EXPECT_EQ(ids(*listed), std::vector<std::int64_t>{before});

  auto by_blob = get_transaction(conn(), blob);
  ASSERT_FALSE(by_blob.has_value());
  EXPECT_EQ(by_blob.error(), "查询事务失败: Invalid column type Blob at index: 2, name: memo");
  auto by_wide = get_transaction(conn(), wide);
  ASSERT_FALSE(by_wide.has_value());
  EXPECT_EQ(by_wide.error(), "查询事务失败: Integer 4294967296 out of range at index 3");

  // A code stored as bytes leaves the account out of the list.
  execute(conn(), "UPDATE accounts SET code = x'31' WHERE code = '1000'");
  // The 15 seeded accounts less the one whose code became bytes.
  EXPECT_EQ(list_accounts(conn())->size(), 14u);
}

TEST_F(Reads, ListsEntriesInPostingOrderKeepingThoseWithoutAnAccount) {
  const std::int64_t id = post("2025-01-01", {debit(1, 1), credit(2, 1)});
  // With foreign keys off, an entry can name account 999 and hold text as an amount.
  execute(conn(), "PRAGMA foreign_keys = OFF");
  execute(conn(),
          "INSERT INTO entries (transaction_id, account_id, debit_amount, credit_amount, memo) "
          "VALUES (" +
              std::to_string(id) +
              ", 999, 2, 0, NULL), "
              "(" +
              std::to_string(id) + ", 1, 'lots', 0, NULL)");

  auto entries = list_transaction_entries(conn(), id);
  ASSERT_TRUE(entries.has_value()) << entries.error();
  ASSERT_EQ(entries->size(), 3u);  // the line with a text amount is left out
  EXPECT_EQ((*entries)[0].account_name, "现金");
  EXPECT_EQ((*entries)[1].account_name, "银行存款");
  // The entry whose account is missing is still listed, last by id, with no account name.
  EXPECT_EQ((*entries)[2].account_id, 999);
  EXPECT_EQ((*entries)[2].account_name, std::nullopt);
  EXPECT_EQ((*entries)[2].debit_amount, 2.0);

  execute(conn(), "INSERT INTO transactions (date) VALUES ('2025-01-02')");
  // A transaction with no entries reads back with an empty list rather than an error.
  auto bare = get_transaction(conn(), conn().last_insert_rowid());
  ASSERT_TRUE(bare.has_value());
  EXPECT_TRUE(bare->entries.empty());
}

TEST_F(Reads, PreparingFailuresCarryTheEngineMessage) {
  execute(conn(), "PRAGMA foreign_keys = OFF; DROP TABLE entries; DROP TABLE accounts");
  EXPECT_EQ(list_accounts(conn()).error(), "准备查询账户失败: no such table: accounts");
  execute(conn(), "INSERT INTO transactions (date) VALUES ('2025-01-02')");
  // With a transaction row present, both reads fail while preparing the entries query.
  EXPECT_EQ(list_transactions(conn(), 5, true).error(), "准备查询失败: no such table: entries");
  EXPECT_EQ(get_transaction(conn(), 1).error(), "准备查询失败: no such table: entries");
  execute(conn(), "DROP TABLE transactions");
  EXPECT_EQ(list_transactions(conn(), 5, true).error(),
            "准备查询失败: no such table: transactions");
  // Without the table, the single read fails on its transaction query and carries that prefix
  // rather than the preparing one.
  EXPECT_EQ(get_transaction(conn(), 1).error(), "查询事务失败: no such table: transactions");
}

}  // namespace
}  // namespace tarnwick
