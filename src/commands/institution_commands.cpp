/*
 * Serves the institution and account commands. Each public entry passes a lambda to
 * run_data_command, which supplies the connection, and the lambda runs one SQL helper. The reads
 * list active institutions and their countries. The writes insert a row, then build the returned
 * record from the inputs, the new row id and the created_at the database filled in. Failures carry
 * fixed words naming the step, put in front by `described`.
 */
#include "commands/institution_commands.hpp"

#include <string_view>

#include "commands/state_frame.hpp"
#include "db/columns.hpp"
#include "ledger/account_type.hpp"

namespace tarnwick {
namespace {

// An empty optional binds SQL NULL, so the column stores NULL rather than its default.
template <class T>
Status bind_optional(Statement& stmt, int index, const std::optional<T>& value) {
  if (!value) return stmt.bind_null(index);
  return stmt.bind(index, *value);
}

// Puts the fixed words of a failure in front of its cause.
template <class T>
Result<T> described(std::string_view what, Result<T> result) {
  // The words are joined straight onto the cause, so each `what` ends with its own separator, as
  // "查询失败: " does.
  if (!result) return fail(std::string(what) + result.error());
  return result;
}

// Column positions follow the SELECT list of list_institutions, from id at 0 to created_at at 8,
// so reordering either one breaks the other.
Result<Institution> read_institution(const Statement& row) {
  Institution institution;
  institution.id = TRY(read_integer(row, 0));
  institution.country = TRY(read_text(row, 1));
  institution.name = TRY(read_text(row, 2));
  institution.short_name = TRY(read_optional_text(row, 3));
  institution.category = TRY(read_text(row, 4));
  institution.logo_url = TRY(read_optional_text(row, 5));
  institution.is_active = TRY(read_flag(row, 6));
  institution.sort_order = TRY(read_integer(row, 7));
  institution.created_at = TRY(read_text(row, 8));
  return institution;
}

// The creation time the database gave a new row; empty when it cannot be read back.
std::string read_created_at(Connection& conn, std::string_view sql, std::int64_t id) {
  // Any failure in preparing, binding, stepping or reading becomes an empty string, so a created
  // row is still answered when its time cannot be read back.
  auto read = [&]() -> Result<std::string> {
    auto stmt = TRY(conn.prepare(sql));
    TRY(stmt.bind(1, id));
    TRY(stmt.step_to_row());
    return read_text(stmt, 0);
  };
  return read().value_or("");
}

std::string query_account_created_at(Connection& conn, std::int64_t id) {
  return read_created_at(conn, "SELECT created_at FROM accounts WHERE id = ?1", id);
}

bool is_account_type(std::string_view type) {
  for (std::string_view known : ACCOUNT_TYPES) {
    if (type == known) return true;
  }
  return false;
}

std::string joined_account_types() {
  std::string out;
  for (std::string_view type : ACCOUNT_TYPES) {
    if (!out.empty()) out += ", ";
    out += type;
  }
  return out;
}

// Only countries with at least one active institution are listed, each once, in the database's
// text order.
Result<std::vector<std::string>> list_countries(Connection& conn) {
  auto stmt = TRY(described(
      "准备查询失败: ",
      conn.prepare(
          "SELECT DISTINCT country FROM institutions WHERE is_active = 1 ORDER BY country")));
  std::vector<std::string> countries;
  // Lenient like the engine's lists: a bad row is skipped, a failing step fails the list.
  while (TRY(described("查询失败: ", stmt.step()))) {
    if (auto country = read_text(stmt, 0)) countries.push_back(std::move(*country));
  }
  return countries;
}

Result<std::vector<Institution>> list_institutions(Connection& conn,
                                                   const std::optional<std::string>& country,
                                                   const std::optional<std::string>& category) {
  std::string sql =
      "SELECT id, country, name, short_name, category, logo_url, is_active, sort_order, "
      "created_at FROM institutions WHERE is_active = 1";
  // Parameters are pushed in the order their placeholders are appended, so plain ? placeholders
  // match by position. With only a category given, it binds to 1.
  std::vector<std::string_view> parameters;
  if (country) {
    sql += " AND country = ?";
    parameters.push_back(*country);
  }
  if (category) {
    sql += " AND category = ?";
    parameters.push_back(*category);
  }
  // Institutions come grouped by category and, within one, by sort_order.
  sql += " ORDER BY category, sort_order";

  auto stmt = TRY(described("准备查询失败: ", conn.prepare(sql)));
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    TRY(described("准备查询失败: ", stmt.bind(static_cast<int>(i + 1), parameters[i])));
  }
  std::vector<Institution> institutions;
  while (TRY(described("读取机构数据失败: ", stmt.step()))) {
    // Unlike list_countries, one unreadable row fails the whole list here.
    institutions.push_back(TRY(described("读取机构数据失败: ", read_institution(stmt))));
  }
  return institutions;
}

Result<Institution> add_institution(Connection& conn, const std::string& country,
                                    const std::string& name,
                                    const std::optional<std::string>& short_name,
                                    const std::string& category) {
  auto insert = [&]() -> Status {
    auto stmt = TRY(
        conn.prepare("INSERT INTO institutions (country, name, short_name, category, sort_order) "
                     "VALUES (?1, ?2, ?3, ?4, ?5)"));
    TRY(stmt.bind(1, country));
    TRY(stmt.bind(2, name));
    TRY(bind_optional(stmt, 3, short_name));
    TRY(stmt.bind(4, category));
    // Every custom institution gets the same sort order, so among themselves they tie under ORDER
    // BY category, sort_order.
    TRY(stmt.bind(5, CUSTOM_INSTITUTION_SORT_ORDER));
    TRY(stmt.step());
    return {};
  };
  TRY(described("插入机构失败: ", insert()));
  Institution institution;
  // The id is read right after the insert on the same connection, before the created_at SELECT
  // runs.
  institution.id = conn.last_insert_rowid();
  institution.country = country;
  institution.name = name;
  institution.short_name = short_name;
  institution.category = category;
  // is_active and sort_order are set from what the insert implies rather than read back, and
  // logo_url is not set here.
  institution.is_active = true;
  institution.sort_order = CUSTOM_INSTITUTION_SORT_ORDER;
  institution.created_at =
      read_created_at(conn, "SELECT created_at FROM institutions WHERE id = ?1", institution.id);
  return institution;
}

// The count that `sql` answers with `value` bound to ?1.
template <class T>
Result<std::int64_t> count_of(Connection& conn, std::string_view sql, const T& value) {
  auto stmt = TRY(conn.prepare(sql));
  TRY(stmt.bind(1, value));
  TRY(stmt.step_to_row());
  return read_integer(stmt, 0);
}

Result<Account> create_account(Connection& conn, const std::string& code, const std::string& name,
                               const std::string& account_type,
                               std::optional<std::int64_t> parent_id,
                               std::optional<std::int64_t> institution_id,
                               const std::optional<std::string>& account_subtype) {
  // A duplicate code is caught by a count before the insert, so it is answered with its own
  // message rather than a constraint error.
  if (TRY(described("查询失败: ",
                    count_of(conn, "SELECT COUNT(*) FROM accounts WHERE code = ?1", code))) > 0) {
    return fail("科目代码 '" + code + "' 已存在");
  }
  // The foreign key alone would admit the new row's own id as its parent; such a parent
  // is answered as the foreign key answers any other that names no account.
  if (parent_id &&
      TRY(described("查询失败: ", count_of(conn, "SELECT COUNT(*) FROM accounts WHERE id = ?1",
                                           *parent_id))) == 0) {
    return fail("创建账户失败: FOREIGN KEY constraint failed");
  }

  auto insert = [&]() -> Status {
    auto stmt = TRY(conn.prepare(
        "INSERT INTO accounts (code, name, type, parent_id, institution_id, account_subtype)\n"
        "         VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    TRY(stmt.bind(1, code));
    TRY(stmt.bind(2, name));
    TRY(stmt.bind(3, account_type));
    TRY(bind_optional(stmt, 4, parent_id));
    TRY(bind_optional(stmt, 5, institution_id));
    // institution_id and account_subtype are stored, but the returned Account carries only the
    // fields set below.
    TRY(bind_optional(stmt, 6, account_subtype));
    TRY(stmt.step());
    return {};
  };
  TRY(described("创建账户失败: ", insert()));
  Account account;
  account.id = conn.last_insert_rowid();
  account.code = code;
  account.name = name;
  account.type = account_type;
  account.parent_id = parent_id;
  account.is_active = true;
  account.created_at = query_account_created_at(conn, account.id);
  return account;
}

}  // namespace

Result<std::vector<std::string>> cmd_get_countries(AppStateLock& state) {
  return run_data_command(state, [](Connection& conn) { return list_countries(conn); });
}

Result<std::vector<Institution>> cmd_get_institutions(AppStateLock& state,
                                                      const std::optional<std::string>& country,
                                                      const std::optional<std::string>& category) {
  return run_data_command(
      state, [&](Connection& conn) { return list_institutions(conn, country, category); });
}

Result<Institution> cmd_add_institution(AppStateLock& state, const std::string& country,
                                        const std::string& name,
                                        const std::optional<std::string>& short_name,
                                        const std::string& category) {
  return run_data_command(state, [&](Connection& conn) {
    return add_institution(conn, country, name, short_name, category);
  });
}

Result<Account> cmd_create_account(AppStateLock& state, const std::string& code,
                                   const std::string& name, const std::string& account_type,
                                   std::optional<std::int64_t> parent_id,
                                   std::optional<std::int64_t> institution_id,
                                   const std::optional<std::string>& account_subtype) {
  return run_data_command(state, [&](Connection& conn) -> Result<Account> {
    // The type is checked before any SQL runs, so an unknown type writes nothing. The message
    // lists every type of ACCOUNT_TYPES, joined by commas.
    if (!is_account_type(account_type)) {
      return fail("无效的账户类型: " + account_type + "。有效类型: " + joined_account_types());
    }
    return create_account(conn, code, name, account_type, parent_id, institution_id,
                          account_subtype);
  });
}

}  // namespace tarnwick
