/*
 * Builds the encrypted ledgers the benchmarks read. open makes an encrypted database in the
 * Ledger's temporary folder and takes the connection lock, which conn() then reaches through.
 * generate grows the default chart by two levels and fills it with pseudo-random balanced
 * transactions. chain instead hangs one line of nested asset accounts under a default account and
 * posts once on the deepest. Each builder writes inside one database transaction, and any failed
 * step prints its name and ends the process, so no benchmark runs on a half-built ledger.
 */
#include "ledger_generator.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/clock.hpp"
#include "ledger/dates.hpp"

namespace tarnwick::bench {
namespace {

// A throwaway key for a throwaway file.
constexpr const char* BENCH_KEY =
    "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";
// Dates spread over this many 365-day years back from today, 1825 days in all.
constexpr int YEARS_OF_DATA = 5;

struct ChartAccount {
  std::int64_t id;
  std::string code;
  std::string type;
};

// A failure ends the whole process with exit code 1 after naming the step, since generation has
// nothing partial worth keeping.
void check(const Status& status, const char* what) {
  if (!status) {
    std::fprintf(stderr, "%s: %s\n", what, status.error().c_str());
    std::exit(1);
  }
}

// A failed Result is routed through check so it exits the same way; on success the value is moved
// out.
template <class T>
T checked(Result<T> result, const char* what) {
  if (!result) check(fail(result.error()), what);
  return std::move(*result);
}

// Every account in id order; step answers true while a row is ready, so the loop stops after the
// last one.
std::vector<ChartAccount> read_chart(Connection& conn) {
  auto query = checked(conn.prepare("SELECT id, code, type FROM accounts ORDER BY id"), "chart");
  std::vector<ChartAccount> chart;
  while (checked(query.step(), "chart")) {
    chart.push_back({query.column_int64(0), std::string(query.column_text(1)),
                     std::string(query.column_text(2))});
  }
  return chart;
}

ChartAccount insert_account(Connection& conn, const ChartAccount& parent, int index) {
  auto insert = checked(
      conn.prepare("INSERT INTO accounts (code, name, type, parent_id) VALUES (?1, ?2, ?3, ?4)"),
      "account");
  // The child's code extends the parent's: index 0 under code C gives C-10 and index 1 gives C-11,
  // so siblings differ. The child keeps its parent's type.
  std::string code = parent.code + "-" + std::to_string(10 + index);
  check(insert.bind(1, std::string_view(code)), "account");
  check(insert.bind(2, std::string_view("Sub " + code)), "account");
  check(insert.bind(3, std::string_view(parent.type)), "account");
  check(insert.bind(4, parent.id), "account");
  checked(insert.step(), "account");
  return {conn.last_insert_rowid(), code, parent.type};
}

// 15 default top-level accounts, 20 children under them, 25 grandchildren under those.
std::vector<ChartAccount> grow_chart(Connection& conn) {
  std::vector<ChartAccount> tops = read_chart(conn);
  std::vector<ChartAccount> children;
  // The first five accounts get two children and the rest one: with 15 tops that is 5×2 + 10×1 =
  // 20, and the same rule over those 20 gives 10 + 15 = 25.
  for (std::size_t i = 0; i < tops.size(); ++i) {
    for (int k = 0; k < (i < 5 ? 2 : 1); ++k) children.push_back(insert_account(conn, tops[i], k));
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    for (int k = 0; k < (i < 5 ? 2 : 1); ++k) insert_account(conn, children[i], k);
  }
  // Read again so the returned chart holds every level with the ids the database assigned.
  return read_chart(conn);
}

// Splits `total` cents into `parts` positive amounts.
std::vector<std::int64_t> split(std::mt19937_64& random, std::int64_t total, int parts) {
  std::vector<std::int64_t> amounts;
  // Each draw leaves at least one cent for each of the i−1 parts still to come: 500 cents in 3
  // parts draws the first from 1 to 498, so at least 2 remain. The last part takes the rest, so
  // the parts add up to the total; the total must be at least parts.
  for (int i = parts; i > 1; --i) {
    std::int64_t amount = 1 + static_cast<std::int64_t>(random() % (total - i + 1));
    amounts.push_back(amount);
    total -= amount;
  }
  amounts.push_back(total);
  return amounts;
}

// Amounts are bound as doubles, so callers pass cents divided by 100.
void insert_entry(Connection& conn, std::int64_t transaction_id, std::int64_t account_id,
                  double debit, double credit) {
  auto insert = checked(conn.prepare("INSERT INTO entries (transaction_id, account_id, "
                                     "debit_amount, credit_amount) VALUES (?1, ?2, ?3, ?4)"),
                        "entry");
  check(insert.bind(1, transaction_id), "entry");
  check(insert.bind(2, account_id), "entry");
  check(insert.bind(3, debit), "entry");
  check(insert.bind(4, credit), "entry");
  checked(insert.step(), "entry");
}

void insert_transactions(Connection& conn, const std::vector<ChartAccount>& chart, int count) {
  using namespace std::chrono;
  LocalDate today = clock().today();
  // Today as a day count, so whole days can be subtracted; each transaction falls 0 to span_days−1
  // days before it.
  const sys_days last{year{today.year} / month{today.month} / day{today.day}};
  const int span_days = YEARS_OF_DATA * 365;

  // A fixed seed makes every run draw the same sequence of choices; the dates still count back
  // from the day of the run.
  std::mt19937_64 random(20240101);
  for (int i = 0; i < count; ++i) {
    year_month_day date{last - days{static_cast<int>(random() % span_days)}};
    std::string text =
        format_date(LocalDate{static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                              static_cast<unsigned>(date.day())});
    auto insert = checked(conn.prepare("INSERT INTO transactions (date, memo) VALUES (?1, ?2)"),
                          "transaction");
    check(insert.bind(1, std::string_view(text)), "transaction");
    check(insert.bind(2, std::string_view("bench " + std::to_string(i))), "transaction");
    checked(insert.step(), "transaction");
    const std::int64_t id = conn.last_insert_rowid();

    // Two to four lines with at least one on each side: debit_lines is 1 to lines−1, so 4 lines
    // give 1 to 3 debits.
    const int lines = 2 + static_cast<int>(random() % 3);
    const int debit_lines = 1 + static_cast<int>(random() % (lines - 1));
    // One amount of 1.00 to 1000.99 is split once for the debits and once for the credits, so each
    // transaction balances. Accounts are drawn from the whole chart, parents included.
    const std::int64_t cents = 100 + static_cast<std::int64_t>(random() % 100000);
    for (std::int64_t amount : split(random, cents, debit_lines)) {
      insert_entry(conn, id, chart[random() % chart.size()].id, amount / 100.0, 0.0);
    }
    for (std::int64_t amount : split(random, cents, lines - debit_lines)) {
      insert_entry(conn, id, chart[random() % chart.size()].id, 0.0, amount / 100.0);
    }
  }
}

}  // namespace

std::unique_ptr<Ledger> Ledger::open() {
  std::unique_ptr<Ledger> ledger(new Ledger());
  ledger->db_.emplace(checked(open_encrypted(ledger->dir_.file("tarnwick.db"), BENCH_KEY), "open"));
  // The lock is held for the Ledger's whole life. Members are destroyed in reverse order, so the
  // guard is released before the database closes, and the folder goes last.
  ledger->guard_.emplace(checked(ledger->db_->conn.lock(), "lock"));
  return ledger;
}

std::unique_ptr<Ledger> Ledger::generate(int transaction_count) {
  auto started = std::chrono::steady_clock::now();
  std::unique_ptr<Ledger> ledger = open();
  Connection& conn = ledger->conn();

  // Every insert shares this one database transaction, committed once at the end.
  auto writing = checked(DatabaseTransaction::begin(conn), "begin");
  std::vector<ChartAccount> chart = grow_chart(conn);
  insert_transactions(conn, chart, transaction_count);
  check(writing.commit(), "commit");
  // The chart is in id order, so this is the first account.
  ledger->top_asset_id_ = chart.front().id;

  std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  std::fprintf(stderr, "generated %d transactions over %zu accounts in %.1f s\n", transaction_count,
               chart.size(), took.count());
  return ledger;
}

std::unique_ptr<Ledger> Ledger::chain(int depth) {
  std::unique_ptr<Ledger> ledger = open();
  Connection& conn = ledger->conn();
  // Only the default chart exists on a fresh open; positions 1 and 6 are taken in id order.
  const std::vector<ChartAccount> chart = read_chart(conn);
  const ChartAccount& bank = chart[1];     // 1100
  const ChartAccount& opening = chart[6];  // 3100

  auto writing = checked(DatabaseTransaction::begin(conn), "begin");
  auto insert = checked(
      conn.prepare(
          "INSERT INTO accounts (code, name, type, parent_id) VALUES (?1, ?1, 'asset', ?2)"),
      "account");
  std::int64_t deepest = bank.id;
  for (int level = 1; level <= depth; ++level) {
    // One prepared statement serves every level: reset lets it run again with new bindings, and
    // deepest moves down one level each pass.
    insert.reset();
    check(insert.bind(1, std::string_view("L" + std::to_string(level))), "account");
    check(insert.bind(2, deepest), "account");
    checked(insert.step(), "account");
    deepest = conn.last_insert_rowid();
  }
  auto posting =
      checked(conn.prepare("INSERT INTO transactions (date, memo) VALUES ('2025-01-01', 'deep')"),
              "transaction");
  checked(posting.step(), "transaction");
  const std::int64_t id = conn.last_insert_rowid();
  // A debit of 5.00 on the deepest account and the matching credit keep the posting balanced.
  insert_entry(conn, id, deepest, 5.0, 0.0);
  insert_entry(conn, id, opening.id, 0.0, 5.0);
  check(writing.commit(), "commit");
  ledger->top_asset_id_ = bank.id;
  return ledger;
}

}  // namespace tarnwick::bench
