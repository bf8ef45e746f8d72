#include "ledger/posting.hpp"

#include <charconv>
#include <cmath>

#include "ledger/account_type.hpp"
#include "ledger/exact_sum.hpp"
#include "ledger/reads.hpp"

namespace tarnwick {
namespace {

// to_chars ignores the process locale, which the window sets from the user's.
std::string two_decimals(double value) {
  if (std::isnan(value)) return "nan";  // whatever its sign bit says
  char text[400];                       // room for the largest double in fixed notation
  auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return std::string(text, written.ptr);
}

Status check_lines(const std::vector<EntryInput>& entries) {
  if (entries.empty()) return fail("分录不能为空");

  // Summed exactly: a small line beside a large one must still count.
  ExactSum debits;
  ExactSum credits;
  for (const EntryInput& line : entries) {
    debits.add(line.debit_amount);
    credits.add(line.credit_amount);
  }
  ExactSum difference = debits;
  difference.subtract(credits);
  // Totals beyond the largest double leave the difference not finite: never balanced.
  const double gap = difference.value();
  if (!std::isfinite(gap) || std::abs(gap) > AMOUNT_TOLERANCE) {
    return fail("借贷不平衡：借方 " + two_decimals(debits.value()) + "，贷方 " +
                two_decimals(credits.value()) + "，差额 " + two_decimals(gap));
  }

  for (const EntryInput& line : entries) {
    if (line.debit_amount < 0 || line.credit_amount < 0) return fail("借贷金额不能为负数");
    if (line.debit_amount == 0 && line.credit_amount == 0) return fail("每行至少有一个金额不为零");
    if (line.debit_amount > MAX_LINE_AMOUNT || line.credit_amount > MAX_LINE_AMOUNT) {
      return fail("借贷金额不能超过 999999999999.99");
    }
  }
  return {};
}

Result<std::int64_t> insert_transaction_row(Connection& conn, const std::string& date,
                                            const std::string& memo) {
  auto insert = TRY(conn.prepare("INSERT INTO transactions (date, memo) VALUES (?1, ?2)"));
  TRY(insert.bind(1, std::string_view(date)));
  TRY(insert.bind(2, std::string_view(memo)));
  TRY(insert.step());
  return conn.last_insert_rowid();
}

Status insert_entry_row(Connection& conn, std::int64_t transaction_id, const EntryInput& line) {
  auto insert = TRY(conn.prepare(
      "INSERT INTO entries (transaction_id, account_id, debit_amount, credit_amount, memo)\n"
      "             VALUES (?1, ?2, ?3, ?4, ?5)"));
  TRY(insert.bind(1, transaction_id));
  TRY(insert.bind(2, line.account_id));
  TRY(insert.bind(3, line.debit_amount));
  TRY(insert.bind(4, line.credit_amount));
  TRY(line.memo ? insert.bind(5, std::string_view(*line.memo)) : insert.bind_null(5));
  TRY(insert.step());
  return {};
}

Status set_voided(Connection& conn, std::int64_t id) {
  auto update = TRY(conn.prepare("UPDATE transactions SET is_voided = 1 WHERE id = ?1"));
  TRY(update.bind(1, id));
  TRY(update.step());
  return {};
}

}  // namespace

Result<Transaction> post_transaction(Connection& conn, const std::string& date,
                                     const std::string& memo,
                                     const std::vector<EntryInput>& entries) {
  TRY(check_lines(entries));

  // Rolls back on every early return below, so a failed posting leaves no row.
  auto writing = TRY(DatabaseTransaction::begin(conn));
  auto id = insert_transaction_row(conn, date, memo);
  if (!id) return fail("插入事务失败: " + id.error());
  for (const EntryInput& line : entries) {
    if (auto inserted = insert_entry_row(conn, *id, line); !inserted) {
      return fail("插入分录失败: " + inserted.error());
    }
  }
  Transaction stored = TRY(get_transaction(conn, *id));
  TRY(writing.commit());
  return stored;
}

Result<Transaction> void_transaction(Connection& conn, std::int64_t id) {
  // Committed only with the read that answers it, so a void that fails changes nothing.
  auto writing = TRY(DatabaseTransaction::begin(conn));
  if (auto voided = set_voided(conn, id); !voided) return fail("作废交易失败: " + voided.error());
  Transaction voided = TRY(get_transaction(conn, id));
  TRY(writing.commit());
  return voided;
}

}  // namespace tarnwick
