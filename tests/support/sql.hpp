#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/sqlite.hpp"

// A 64-digit database key text, as the key files hold it.
inline const std::string TEST_KEY = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
inline const std::string OTHER_KEY = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

// The first column of the first row as text, or the error text prefixed with "error: ".
inline std::string query_value(tarnwick::Connection& conn, const std::string& sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return "error: " + stmt.error();
  auto stepped = stmt->step_to_row();
  if (!stepped) return "error: " + stepped.error();
  return std::string(stmt->column_text(0));
}

// A view put before the table (temporary names come first) whose rows fail to read where
// the condition holds, with the engine's "integer overflow": the statement prepares, and a
// later step fails, as it does on a page that cannot be read. Dropped with
// "DROP VIEW temp.{table}".
inline std::string failing_rows_view(const std::string& table, const std::string& condition) {
  return "CREATE TEMP VIEW " + table + " AS SELECT * FROM main." + table + " WHERE CASE WHEN " +
         condition + " THEN abs(-9223372036854775807 - 1) ELSE 1 END";
}

inline void execute(tarnwick::Connection& conn, const std::string& sql) {
  auto done = conn.execute_batch(sql);
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error();
}
