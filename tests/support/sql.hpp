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

inline void execute(tarnwick::Connection& conn, const std::string& sql) {
  auto done = conn.execute_batch(sql);
  ASSERT_TRUE(done.has_value()) << sql << ": " << done.error();
}
