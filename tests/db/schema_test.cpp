/*
 * Pins down the schema and seed data that opening books produces. A new database gets five tables,
 * four indexes and columns in a fixed order, a 15-row chart of accounts and a 149-row institutions
 * catalogue in a set order. Reopening changes nothing, and older books gain their missing columns
 * and indexes. An emptied accounts table is reseeded without the catalogue being doubled, and
 * books that already hold accounts get an empty catalogue table. The schema's constraints reject
 * bad rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "db/columns.hpp"
#include "db/database.hpp"
#include "support/sql.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick {
namespace {

// Lists a table's column names by cid, which is their declaration order, and steps until step()
// reports no more rows.
std::vector<std::string> column_names(Connection& conn, const std::string& table) {
  auto stmt = conn.prepare("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
  std::vector<std::string> names;
  while (stmt->step().value()) names.emplace_back(stmt->column_text(0));
  return names;
}

TEST(Schema, ANewDatabaseHasTheTablesIndexesAndColumnsInOrder) {
  auto db = open_in_memory();
  ASSERT_TRUE(db.has_value());
  auto conn = db->conn.lock().value();
  // Names starting with sqlite_ are left out, which drops internal tables such as the
  // AUTOINCREMENT counter table; sorting by name keeps the joined text fixed.
  EXPECT_EQ(query_value(*conn,
                        "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE "
                        "type IN ('table','index') AND name NOT LIKE 'sqlite_%' ORDER BY name)"),
            "accounts,app_settings,entries,idx_accounts_parent_id,idx_entries_transaction_id,"
            "idx_institutions_category,idx_institutions_country,institutions,transactions");
  // The last three accounts columns are the ones older books lack; migrated books reach the same
  // count of 10.
  EXPECT_EQ(column_names(*conn, "accounts"),
            (std::vector<std::string>{"id", "code", "name", "type", "parent_id", "is_active",
                                      "created_at", "institution_id", "account_subtype",
                                      "notes_json"}));
  EXPECT_EQ(column_names(*conn, "institutions"),
            (std::vector<std::string>{"id", "country", "name", "short_name", "category",
                                      "logo_url", "is_active", "sort_order", "created_at"}));
  EXPECT_EQ(column_names(*conn, "transactions"),
            (std::vector<std::string>{"id", "date", "memo", "is_voided", "created_at"}));
  EXPECT_EQ(column_names(*conn, "entries"),
            (std::vector<std::string>{"id", "transaction_id", "account_id", "debit_amount",
                                      "credit_amount", "memo"}));
  EXPECT_EQ(column_names(*conn, "app_settings"), (std::vector<std::string>{"key", "value"}));
}

TEST(Schema, TheDefaultChartIsExact) {
  struct Row {
    const char* code;
    const char* name;
    const char* type;
  };
  // Ids 1 to 15 follow this order, so the chart must be inserted in exactly this sequence.
  const Row expected[] = {
      {"1000", "现金", "asset"},       {"1100", "银行存款", "asset"},   {"1200", "应收账款", "asset"},
      {"2000", "应付账款", "liability"}, {"2100", "信用卡", "liability"}, {"3000", "净资产", "equity"},
      {"3100", "期初余额", "equity"},   {"4000", "工资收入", "income"},  {"4100", "投资收益", "income"},
      {"5000", "餐饮支出", "expense"},  {"5100", "交通支出", "expense"}, {"5200", "住房支出", "expense"},
      {"5300", "娱乐支出", "expense"},  {"5400", "医疗支出", "expense"}, {"5500", "其他支出", "expense"},
  };
  auto db = open_in_memory();
  auto conn = db->conn.lock().value();
  // parent_id IS NULL yields 1 for a top-level account, so every chart row is checked as a root.
  auto stmt = conn->prepare(
      "SELECT id, code, name, type, parent_id IS NULL, is_active, created_at FROM accounts ORDER BY id");
  std::int64_t id = 0;
  for (const auto& row : expected) {
    ASSERT_TRUE(stmt->step().value());
    ++id;
    EXPECT_EQ(stmt->column_int64(0), id);
    EXPECT_EQ(stmt->column_text(1), row.code);
    EXPECT_EQ(stmt->column_text(2), row.name);
    EXPECT_EQ(stmt->column_text(3), row.type);
    EXPECT_EQ(stmt->column_int64(4), 1);
    EXPECT_EQ(stmt->column_int64(5), 1);
    EXPECT_EQ(stmt->column_text(6).size(), 19u);  // YYYY-MM-DD HH:MM:SS
  }
  EXPECT_FALSE(stmt->step().value());
}

// One group of the catalogue: all its rows share a country and a category, and a nullptr short
// name stands for SQL NULL.
struct SeedGroup {
  const char* country;
  const char* category;
  std::vector<std::pair<const char*, const char*>> rows;  // name, short name (nullptr: none)
};

// The catalogue in statement order.
const std::vector<SeedGroup> SEED = {
    {"CN", "state_bank", {{"中国工商银行", "ICBC"}, {"中国建设银行", "CCB"}, {"中国农业银行", "ABC"},
                          {"中国银行", "BOC"}, {"交通银行", "BoCom"}, {"中国邮政储蓄银行", "PSBC"}}},
    {"CN", "joint_stock_bank",
     {{"招商银行", "CMB"}, {"中信银行", "CITIC"}, {"浦发银行", "SPDB"}, {"兴业银行", "CIB"},
      {"中国光大银行", "CEB"}, {"华夏银行", "HXB"}, {"中国民生银行", "CMBC"}, {"广发银行", "CGB"},
      {"平安银行", "PAB"}, {"浙商银行", "CZB"}, {"恒丰银行", "HFB"}, {"渤海银行", "CBHB"}}},
    {"CN", "city_bank",
     {{"北京银行", "BOB"}, {"上海银行", "BOS"}, {"江苏银行", nullptr}, {"宁波银行", "NBCB"},
      {"南京银行", nullptr}, {"杭州银行", nullptr}, {"成都银行", nullptr}, {"重庆银行", nullptr}}},
    {"CN", "private_bank",
     {{"微众银行", "WeBank"}, {"网商银行", "MYbank"}, {"新网银行", nullptr}, {"苏宁银行", nullptr}}},
    {"CN", "online_platform", {{"支付宝", "Alipay"}, {"微信支付", "WeChat Pay"}}},
    {"HK", "foreign_bank",
     {{"HSBC 汇丰银行", "HSBC"}, {"中银香港", "BOCHK"}, {"渣打银行", "SCBHK"}, {"恒生银行", "HSB"},
      {"东亚银行", "BEA"}, {"花旗银行香港", "CitiHK"}, {"工银亚洲", "ICBCAsia"},
      {"招商永隆银行", "CMBWLB"}}},
    {"MO", "foreign_bank",
     {{"中国银行澳门分行", "BOCMO"}, {"大丰银行", "TFB"}, {"澳门国际银行", "MIB"},
      {"大西洋银行", "BNU"}, {"工银澳门", "ICBCMO"}}},
    {"TW", "foreign_bank",
     {{"台湾银行", "BOT"}, {"兆丰国际商业银行", "MegaBank"}, {"合作金库银行", "TCB"},
      {"第一商业银行", "FirstBank"}, {"华南商业银行", "HNCB"}, {"彰化商业银行", "CHB"},
      {"国泰世华银行", "CathayBK"}, {"中国信托商业银行", "CTBC"}}},
    {"US", "foreign_bank",
     {{"Bank of America", "BofA"}, {"Citibank", "Citi"}, {"J.P. Morgan Chase", "Chase"},
      {"Wells Fargo", "WF"}, {"Bank of New York Mellon", "BNY"}, {"East West Bank", "EWB"},
      {"U.S. Bank", "USB"}, {"PNC Bank", "PNC"}}},
    {"US", "online_platform", {{"PayPal", "PayPal"}}},
    {"CA", "foreign_bank",
     {{"Royal Bank of Canada", "RBC"}, {"CIBC", "CIBC"}, {"TD Canada Trust", "TD"},
      {"Scotiabank", "Scotiabank"}, {"BMO Bank of Montreal", "BMO"}}},
    {"GB", "foreign_bank",
     {{"HSBC Holdings", "HSBC"}, {"Barclays", "Barclays"}, {"Lloyds Banking Group", "Lloyds"},
      {"NatWest Group", "NatWest"}, {"Standard Chartered", "StanChart"}}},
    {"AU", "foreign_bank",
     {{"Commonwealth Bank", "CommBank"}, {"Westpac", "Westpac"}, {"ANZ Bank", "ANZ"}, {"NAB", "NAB"}}},
    {"SG", "foreign_bank", {{"DBS Bank", "DBS"}, {"OCBC Bank", "OCBC"}, {"UOB", "UOB"}}},
    {"JP", "foreign_bank",
     {{"MUFG Bank", "MUFG"}, {"SMBC", "SMBC"}, {"Mizuho Bank", "Mizuho"}, {"Resona Bank", "Resona"},
      {"Japan Post Bank", "JPB"}}},
    {"KR", "foreign_bank",
     {{"KB Kookmin Bank", "KB"}, {"Shinhan Bank", "Shinhan"}, {"Hana Bank", "Hana"},
      {"Woori Bank", "Woori"}, {"IBK", "IBK"}}},
    {"NZ", "foreign_bank",
     {{"ANZ New Zealand", "ANZNZ"}, {"ASB Bank", "ASB"}, {"BNZ", "BNZ"},
      {"Westpac New Zealand", "WestpacNZ"}, {"Kiwibank", "Kiwibank"}}},
    {"IE", "foreign_bank",
     {{"AIB", "AIB"}, {"Bank of Ireland", "BOI"}, {"Permanent TSB", "PTSB"},
      {"Ulster Bank", "Ulster"}, {"KBC Ireland", "KBCIE"}}},
    {"CN", "securities",
     {{"中信证券", "CITICSec"}, {"华泰证券", "Huatai"}, {"国泰君安", "GTJA"}, {"海通证券", "Haitong"},
      {"广发证券", "GFSec"}, {"招商证券", "CMS"}, {"中金公司", "CICC"}, {"申万宏源", "SWHY"}}},
    {"US", "securities",
     {{"Charles Schwab", "Schwab"}, {"Fidelity", "Fidelity"}, {"Vanguard", "Vanguard"},
      {"TD Ameritrade", "TDA"}, {"E*TRADE", "ETRADE"}, {"Robinhood", "Robinhood"}}},
    {"CA", "securities",
     {{"Questrade", "Questrade"}, {"Wealthsimple", "Wealthsimple"}, {"TD Direct Investing", "TDDI"}}},
    {"GB", "securities",
     {{"Hargreaves Lansdown", "HL"}, {"Interactive Investor", "II"}, {"AJ Bell", "AJBell"}}},
    {"HK", "securities", {{"辉立证券", "PhillipSec"}, {"耀才证券", "BrightSmart"}, {"富途证券", "Futu"}}},
    {"SG", "securities", {{"Phillip Securities", "PhillipSG"}, {"DBS Vickers", "DBSV"}}},
    {"JP", "securities", {{"Nomura Securities", "Nomura"}, {"Daiwa Securities", "Daiwa"}}},
    {"KR", "securities", {{"Mirae Asset Securities", "Mirae"}}},
    {"CN", "insurance",
     {{"中国人寿", "ChinaLife"}, {"中国平安", "PingAn"}, {"中国太保", "CPIC"}, {"新华保险", "NCI"},
      {"泰康保险", "Taikang"}, {"太平人寿", "Taiping"}}},
    {"US", "insurance",
     {{"MetLife", "MetLife"}, {"Prudential Financial", "Prudential"}, {"New York Life", "NYLife"},
      {"AIG", "AIG"}, {"Northwestern Mutual", "NML"}}},
    {"CA", "insurance",
     {{"Manulife", "Manulife"}, {"Sun Life Financial", "SunLife"}, {"Canada Life", "CanLife"}}},
    {"GB", "insurance", {{"Aviva", "Aviva"}, {"Legal & General", "LandG"}, {"Prudential UK", "PruUK"}}},
    {"HK", "insurance", {{"AIA 友邦保险", "AIA"}, {"保诚香港", "PruHK"}}},
    {"SG", "insurance", {{"Great Eastern", "GELife"}, {"NTUC Income", "NTUCIncome"}}},
    {"AU", "insurance", {{"AMP", "AMP"}}},
};

// Walks SEED group by group against the rows ordered by id. Ids run on across groups from 1 to
// 149, while sort_order starts again at 1 in each group.
TEST(Schema, TheInstitutionsSeedIsExact) {
  auto db = open_in_memory();
  auto conn = db->conn.lock().value();
  auto stmt = conn->prepare(
      "SELECT id, country, name, short_name, category, sort_order, logo_url IS NULL, is_active "
      "FROM institutions ORDER BY id");
  std::int64_t id = 0;
  for (const auto& group : SEED) {
    // Reset for each group. For example, the first joint_stock_bank row follows six state_bank
    // rows, so it has id 7 but sort_order 1.
    std::int64_t sort_order = 0;
    for (const auto& [name, short_name] : group.rows) {
      ASSERT_TRUE(stmt->step().value()) << "missing row after id " << id;
      ++id;
      ++sort_order;
      // Tags any failing check below with the institution's name.
      SCOPED_TRACE(name);
      EXPECT_EQ(stmt->column_int64(0), id);
      EXPECT_EQ(stmt->column_text(1), group.country);
      EXPECT_EQ(stmt->column_text(2), name);
      // read_optional_text turns a NULL column into nullopt, which is what a nullptr short name is
      // compared with.
      EXPECT_EQ(read_optional_text(*stmt, 3).value(),
                short_name ? std::optional<std::string>(short_name) : std::nullopt);
      EXPECT_EQ(stmt->column_text(4), group.category);
      // PayPal follows the eight US banks.
      EXPECT_EQ(stmt->column_int64(5), std::string(name) == "PayPal" ? 9 : sort_order);
      EXPECT_EQ(stmt->column_int64(6), 1);
      EXPECT_EQ(stmt->column_int64(7), 1);
    }
  }
  EXPECT_EQ(id, 149);
  EXPECT_FALSE(stmt->step().value());
}

// Opens the same file three times: to create it, to change it, and to check that the last open
// kept the change and added nothing.
TEST(Schema, ASecondOpenChangesNothing) {
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  ASSERT_TRUE(open_encrypted(path, TEST_KEY).has_value());
  std::string before;
  {
    auto db = open_encrypted(path, TEST_KEY);
    ASSERT_TRUE(db.has_value()) << db.error();
    auto conn = db->conn.lock().value();
    // The count and the latest created_at together would change if the catalogue were inserted
    // again on reopen.
    before = query_value(*conn, "SELECT count(*) || '/' || max(created_at) FROM institutions");
    // The renamed account shows that a reopen does not rewrite chart rows that already exist.
    execute(*conn, "UPDATE accounts SET name = 'renamed' WHERE id = 1");
  }
  auto db = open_encrypted(path, TEST_KEY);
  ASSERT_TRUE(db.has_value()) << db.error();
  auto conn = db->conn.lock().value();
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM accounts"), "15");
  EXPECT_EQ(query_value(*conn, "SELECT name FROM accounts WHERE id = 1"), "renamed");
  EXPECT_EQ(query_value(*conn, "SELECT count(*) || '/' || max(created_at) FROM institutions"), before);
}

// Reading a transaction's lines, or an account's children, must not scan the whole table.
TEST(Schema, LinesAndChildrenAreFoundThroughAnIndexAlsoInOlderBooks) {
  // index is the name, definition is the exact SQL it must have after the reopen, lookup is a
  // query that should use it, and plan is the expected detail text from EXPLAIN QUERY PLAN.
  struct Case {
    const char* index;
    const char* definition;
    const char* lookup;
    const char* plan;
  };
  // The accounts lookup reads only id, the rowid that every index entry already holds, so SQLite
  // reports a covering index and never visits the table.
  const Case cases[] = {
      {"idx_entries_transaction_id",
       "CREATE INDEX idx_entries_transaction_id ON entries(transaction_id)",
       "SELECT e.memo FROM entries e WHERE e.transaction_id = 1",
       "SEARCH e USING INDEX idx_entries_transaction_id (transaction_id=?)"},
      {"idx_accounts_parent_id", "CREATE INDEX idx_accounts_parent_id ON accounts(parent_id)",
       "SELECT id FROM accounts WHERE parent_id = ?1",
       "SEARCH accounts USING COVERING INDEX idx_accounts_parent_id (parent_id=?)"},
  };
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  {
    // Dropping both indexes makes these books look like ones made before the indexes existed.
    auto db = open_encrypted(path, TEST_KEY);
    ASSERT_TRUE(db.has_value()) << db.error();
    for (const Case& c : cases) {
      execute(*db->conn.lock().value(), std::string("DROP INDEX IF EXISTS ") + c.index);
    }
  }
  // The reopen must recreate each index with its original definition.
  auto db = open_encrypted(path, TEST_KEY);
  ASSERT_TRUE(db.has_value()) << db.error();
  auto conn = db->conn.lock().value();
  for (const Case& c : cases) {
    EXPECT_EQ(query_value(*conn, std::string("SELECT sql FROM sqlite_master WHERE name = '") +
                                     c.index + "'"),
              c.definition);
    // The ?1 parameter is left unbound: EXPLAIN QUERY PLAN only plans the statement, so it needs
    // no value.
    auto plan = conn->prepare(std::string("EXPLAIN QUERY PLAN ") + c.lookup);
    ASSERT_TRUE(plan.has_value()) << plan.error();
    ASSERT_TRUE(plan->step_to_row().has_value());
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text; only the first row is checked,
    // because each lookup reads a single table.
    EXPECT_EQ(plan->column_text(3), std::string_view(c.plan));
  }
}

TEST(Schema, ADatabaseWithAccountsButNoCatalogueGetsTablesButNoSeed) {
  TempDir dir;
  const std::string path = dir.file("old.db");
  {
    auto conn = Connection::open(path);
    // An accounts table with seven columns and one row, and none of the program's other tables.
    execute(*conn,
            "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL UNIQUE,"
            " name TEXT NOT NULL, type TEXT NOT NULL, parent_id INTEGER, is_active INTEGER NOT NULL"
            " DEFAULT 1, created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')));"
            "INSERT INTO accounts (code, name, type) VALUES ('1000', 'Cash', 'asset');");
  }
  // The checks below run after the migration and a reopen, so they show what those two steps
  // added.
  ASSERT_TRUE(migrate_to_encrypted(path, TEST_KEY).has_value());
  auto db = open_encrypted(path, TEST_KEY);
  ASSERT_TRUE(db.has_value()) << db.error();
  auto conn = db->conn.lock().value();
  // The catalogue table exists but is left empty here, though both of its indexes were made.
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM institutions"), "0");
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM accounts"), "1");
  EXPECT_EQ(column_names(*conn, "accounts").size(), 10u);
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name "
                               "LIKE 'idx_institutions_%'"),
            "2");
}

// Clearing accounts and reopening shows that the chart is seeded again whenever accounts is empty.
TEST(Schema, DeletedAccountsComeBackAtTheNextOpenButTheCatalogueIsNotDoubled) {
  TempDir dir;
  const std::string path = dir.file("tarnwick.db");
  {
    auto db = open_encrypted(path, TEST_KEY);
    execute(*db->conn.lock().value(), "DELETE FROM accounts");
  }
  auto db = open_encrypted(path, TEST_KEY);
  auto conn = db->conn.lock().value();
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM accounts"), "15");
  // AUTOINCREMENT never reuses ids 1 to 15, so the reseeded chart takes ids 16 to 30.
  EXPECT_EQ(query_value(*conn, "SELECT min(id) FROM accounts"), "16");  // AUTOINCREMENT
  // Only accounts was emptied, and the catalogue is not inserted a second time.
  EXPECT_EQ(query_value(*conn, "SELECT count(*) FROM institutions"), "149");
}

TEST(Schema, TheDatabaseRefusesBrokenReferencesTypesAndDuplicateCodes) {
  auto db = open_in_memory();
  auto conn = db->conn.lock().value();
  // Transaction 1 exists, so in the first case only account_id 999 can break the foreign key.
  execute(*conn, "INSERT INTO transactions (date) VALUES ('2025-01-01')");
  struct Case {
    const char* sql;
    const char* error;
  };
  const Case cases[] = {
      {"INSERT INTO entries (transaction_id, account_id) VALUES (1, 999)",
       "FOREIGN KEY constraint failed"},
      {"INSERT INTO accounts (code, name, type) VALUES ('9000', 'x', 'Asset')",
       "CHECK constraint failed: type IN ('asset','liability','equity','income','expense')"},
      {"INSERT INTO accounts (code, name, type) VALUES ('1000', 'again', 'asset')",
       "UNIQUE constraint failed: accounts.code"},
      {"INSERT INTO accounts (code, name, type, parent_id) VALUES ('9001', 'orphan', 'asset', 999)",
       "FOREIGN KEY constraint failed"},
  };
  // 'Asset' fails the CHECK because IN compares text case-sensitively, a code already in use fails
  // UNIQUE, and an unknown parent_id fails its foreign key.
  for (const auto& c : cases) {
    // execute_batch returns only the SQLite error text, which is compared in full.
    auto done = conn->execute_batch(c.sql);
    ASSERT_FALSE(done.has_value()) << c.sql;
    EXPECT_EQ(done.error(), c.error);
  }
  // A self-parent passes the foreign-key check; the account tree walk must cope with it.
  EXPECT_TRUE(conn->execute_batch("INSERT INTO accounts (id, code, name, type, parent_id) VALUES "
                                  "(100, '9100', 'self', 'asset', 100)")
                  .has_value());
}

}  // namespace
}  // namespace tarnwick
