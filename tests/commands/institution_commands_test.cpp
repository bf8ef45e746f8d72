/*
 * Tests the institution, country and account-creation commands on an unlocked set of books,
 * checking each answer against rows that are read or changed directly in the database. sql_value
 * and sql_execute take the application state lock and then the connection lock. Both guards are
 * locals, so both locks are released before the test's next command call, and SQL edits land
 * between commands. Parameterized filter cases check every listed row against its filter and an
 * independently counted total. Other cases hide rows behind a failing view, corrupt a row or add
 * rows, to see how errors and ordering come out.
 */
#include "commands/institution_commands.hpp"

#include <gtest/gtest.h>

#include "support/sql.hpp"
#include "unlocked_books.hpp"

namespace tarnwick {
namespace {

class InstitutionCommands : public UnlockedBooks {
 protected:
  // Both guards go out of scope on return, so the locks are free again before the test calls a
  // command.
  std::string sql_value(const std::string& sql) {
    auto app = state().lock();
    auto conn = (*app)->db.conn.lock();
    return query_value(**conn, sql);
  }
  void sql_execute(const std::string& sql) {
    auto app = state().lock();
    auto conn = (*app)->db.conn.lock();
    execute(**conn, sql);
  }
};

TEST_F(InstitutionCommands, CountriesAreTheSeededCodesInAscendingOrder) {
  EXPECT_EQ(call("cmd_get_countries"),
            success(R"(["AU","CA","CN","GB","HK","IE","JP","KR","MO","NZ","SG","TW","US"])"));
}

// A view before the table whose rows of one country fail to read, as rows
// behind a page that cannot be read do.
TEST_F(InstitutionCommands, ACountryListWhoseReadFailsIsAnError) {
  // A temporary view shadows the institutions table, and reading its GB rows fails. The command
  // must pass that failure out as its error text instead of returning a partial list.
  sql_execute(failing_rows_view("institutions", "country = 'GB'"));
  EXPECT_EQ(call("cmd_get_countries"), failure("查询失败: integer overflow"));
  // Dropping the view exposes the real table again, and the same command succeeds, so the earlier
  // failure came only from the view.
  sql_execute("DROP VIEW temp.institutions");
  EXPECT_TRUE(call("cmd_get_countries").ok);
}

// One filter case: the command's arguments as JSON text and SQL that gives the expected row count.
struct FilterCase {
  const char* args;
  const char* count_sql;  // the rows that match, counted independently
};

// Lets gtest name each instantiated case by its argument text.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.args; }

class InstitutionFilters : public InstitutionCommands,
                           public testing::WithParamInterface<FilterCase> {};

// Each listed row must carry the filtered country and category wherever the filter gives a string.
// Rows must ascend by category, then by sort_order within a category, and equal sort_orders are
// allowed.
TEST_P(InstitutionFilters, ListActiveMatchesByCategoryThenSortOrder) {
  const auto& c = GetParam();
  auto list = value("cmd_get_institutions", c.args);
  EXPECT_EQ(std::to_string(list.size()), sql_value(c.count_sql));
  auto filters = nlohmann::json::parse(c.args);
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (const char* column : {"country", "category"}) {
      // A null or absent filter member filters nothing, so only string members are compared with
      // the rows.
      if (filters.value(column, nlohmann::json()).is_string()) {
        EXPECT_EQ(list[i][column], filters[column]);
      }
    }
    // The first row has no predecessor to compare its order with.
    if (i == 0) continue;
    const auto& before = list[i - 1];
    EXPECT_TRUE(before["category"] < list[i]["category"] ||
                (before["category"] == list[i]["category"] &&
                 before["sort_order"] <= list[i]["sort_order"]))
        << before << " before " << list[i];
  }
}

// Null members must list as many rows as the empty object. An empty country string matches no row,
// so its count is simply SELECT 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstitutionFilters,
    testing::Values(
        FilterCase{"{}", "SELECT COUNT(*) FROM institutions"},
        FilterCase{R"({"country":null,"category":null})", "SELECT COUNT(*) FROM institutions"},
        FilterCase{R"({"country":"CN"})", "SELECT COUNT(*) FROM institutions WHERE country='CN'"},
        FilterCase{R"({"category":"securities"})",
                   "SELECT COUNT(*) FROM institutions WHERE category='securities'"},
        FilterCase{R"({"country":"HK","category":"foreign_bank"})",
                   "SELECT COUNT(*) FROM institutions WHERE country='HK' AND "
                   "category='foreign_bank'"},
        FilterCase{R"({"country":""})", "SELECT 0"}));

TEST_F(InstitutionCommands, InactiveInstitutionsAreNeitherListedNorCounted) {
  // Once every MO row is inactive, MO drops out of the country list and filtering by MO lists
  // nothing.
  sql_value("UPDATE institutions SET is_active = 0 WHERE country = 'MO' RETURNING 1");
  auto countries = value("cmd_get_countries");
  EXPECT_EQ(std::find(countries.begin(), countries.end(), "MO"), countries.end());
  EXPECT_EQ(call("cmd_get_institutions", R"({"country":"MO"})"), success("[]"));
}

TEST_F(InstitutionCommands, AnUnreadableRowFailsTheWholeList) {
  // x'00ff' stores a blob rather than text as the name of row 3. That single row makes the whole
  // listing fail with the read-error prefix, and no partial list is returned.
  sql_value("UPDATE institutions SET name = x'00ff' WHERE id = 3 RETURNING 1");
  Answer listed = call("cmd_get_institutions");
  EXPECT_FALSE(listed.ok);
  EXPECT_TRUE(
      nlohmann::json::parse(listed.json).get<std::string>().starts_with("读取机构数据失败: "))
      << listed.json;
}

// A new institution gets sort_order 999 and is_active true, and adding the same name and country
// again stores a second row.
TEST_F(InstitutionCommands, AddedInstitutionsSortLastAndAreNotDeduplicated) {
  auto added =
      value("cmd_add_institution", R"({"country":"ZZ","name":"自建银行","category":"state_bank"})");
  const std::string created_at = added["created_at"];
  // created_at is not predicted. Only its length in date-and-time form is checked, and then it is
  // copied into the expected object so the rest must match exactly.
  EXPECT_EQ(created_at.size(), std::string("2024-06-15 10:00:00").size());
  EXPECT_EQ(added, nlohmann::json({{"id", 150},
                                   {"country", "ZZ"},
                                   {"name", "自建银行"},
                                   {"short_name", nullptr},
                                   {"category", "state_bank"},
                                   {"logo_url", nullptr},
                                   {"is_active", true},
                                   {"sort_order", 999},
                                   {"created_at", created_at}}));
  // An empty shortName is stored as an empty string, not turned into null, and the duplicate gets
  // the next id, 151.
  auto again =
      value("cmd_add_institution",
            R"({"country":"ZZ","name":"自建银行","shortName":"","category":"state_bank"})");
  EXPECT_EQ(again["id"], 151);
  EXPECT_EQ(again["short_name"], "");

  // The two added rows must be the last two state_bank rows, in id order, and ZZ ends the
  // ascending country list.
  auto banks = value("cmd_get_institutions", R"({"category":"state_bank"})");
  ASSERT_GE(banks.size(), 2u);
  EXPECT_EQ(banks[banks.size() - 2], added);
  EXPECT_EQ(banks.back()["id"], 151);
  auto countries = value("cmd_get_countries");
  EXPECT_EQ(countries.back(), "ZZ");
}

// The type must be exactly one of the five lowercase names. Capitals, blanks and other text are
// refused before the code is looked up, so the duplicate code 1000 is only reported once the type
// is valid.
TEST_F(InstitutionCommands, CreateAccountTestsTheTypeFirstThenTheCode) {
  for (std::string type : {"Asset", " asset", "asset ", "", "资产"}) {
    EXPECT_EQ(call("cmd_create_account",
                   nlohmann::json({{"code", "1000"}, {"name", "n"}, {"accountType", type}}).dump()),
              failure("无效的账户类型: " + type +
                      "。有效类型: asset, liability, equity, income, expense"));
  }
  EXPECT_EQ(call("cmd_create_account", R"({"code":"1000","name":"n","accountType":"asset"})"),
            failure("科目代码 '1000' 已存在"));
  // None of the refused calls wrote a row, so the chart still has its 15 accounts.
  EXPECT_EQ(sql_value("SELECT COUNT(*) FROM accounts"), "15");
}

TEST_F(InstitutionCommands, CreateAccountAnswersTheStoredAccount) {
  // The answer has seven members. institution_id and account_subtype are stored but not returned,
  // so they are read back with SQL.
  auto account = value("cmd_create_account",
                       R"({"code":" 1000","name":"副卡","accountType":"liability","parentId":1,)"
                       R"("institutionId":2,"accountSubtype":"credit_card"})");
  EXPECT_EQ(account["id"], 16);
  EXPECT_EQ(account["code"], " 1000");  // a code with blanks around it is another code
  EXPECT_EQ(account["type"], "liability");
  EXPECT_EQ(account["parent_id"], 1);  // parent and child types are not compared
  EXPECT_EQ(account["is_active"], true);
  EXPECT_EQ(account["created_at"], sql_value("SELECT created_at FROM accounts WHERE id = 16"));
  EXPECT_EQ(account.size(), 7u);
  EXPECT_EQ(
      sql_value("SELECT institution_id || ',' || account_subtype FROM accounts WHERE id = 16"),
      "2,credit_card");

  // The code with a leading blank sorts before "1000", so the new account comes first in the list.
  auto accounts = value("cmd_get_accounts");
  EXPECT_EQ(accounts[0]["code"], " 1000");
}

// Each refusal is the database's foreign key failure behind the command's prefix, and afterwards
// no row is left behind.
TEST_F(InstitutionCommands, CreateAccountRefusesIdsThatNameNoRow) {
  struct Case {
    const char* args;
    const char* error;
  };
  const Case cases[] = {
      {R"({"code":"9000","name":"n","accountType":"asset","parentId":99})",
       "创建账户失败: FOREIGN KEY constraint failed"},
      // 16 is the id the new row itself would get: it must not be its own parent.
      {R"({"code":"9000","name":"n","accountType":"asset","parentId":16})",
       "创建账户失败: FOREIGN KEY constraint failed"},
      {R"({"code":"9001","name":"n","accountType":"asset","institutionId":999})",
       "创建账户失败: FOREIGN KEY constraint failed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call("cmd_create_account", c.args), failure(c.error)) << c.args;
  }
  EXPECT_EQ(sql_value("SELECT COUNT(*) FROM accounts"), "15");
}

}  // namespace
}  // namespace tarnwick
