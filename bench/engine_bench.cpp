// Times the engine's operations on encrypted ledgers of growing size.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "base/clock.hpp"
#include "ledger/balances.hpp"
#include "ledger/dashboard.hpp"
#include "ledger/dates.hpp"
#include "ledger/posting.hpp"
#include "ledger/reads.hpp"
#include "ledger/reports.hpp"
#include "ledger_generator.hpp"
#include "summary_reporter.hpp"

namespace tarnwick::bench {
namespace {

// Generated on first use and kept for every benchmark of that size. Closed in main:
// an encrypted connection still open at static destruction crashes inside SQLCipher.
std::map<int, std::unique_ptr<Ledger>> ledgers;

Ledger& ledger_of(int transaction_count) {
  auto& ledger = ledgers[transaction_count];
  if (!ledger) ledger = Ledger::generate(transaction_count);
  return *ledger;
}

template <class T>
void keep(benchmark::State& state, const Result<T>& result) {
  if (!result) state.SkipWithError(result.error().c_str());
  benchmark::DoNotOptimize(result);
}

void account_balance(benchmark::State& state) {
  Ledger& ledger = ledger_of(static_cast<int>(state.range(0)));
  for (auto _ : state) keep(state, get_account_balance(ledger.conn(), ledger.top_asset_id(), {}));
}

void trial_balance(benchmark::State& state) {
  Ledger& ledger = ledger_of(static_cast<int>(state.range(0)));
  for (auto _ : state) keep(state, get_trial_balance(ledger.conn(), std::nullopt));
}

void balance_sheet(benchmark::State& state) {
  Ledger& ledger = ledger_of(static_cast<int>(state.range(0)));
  const std::string today = format_date(clock().today());
  for (auto _ : state) keep(state, get_balance_sheet(ledger.conn(), today));
}

void income_summary_month(benchmark::State& state) {
  Ledger& ledger = ledger_of(static_cast<int>(state.range(0)));
  LocalDate today = clock().today();
  LocalDate first{today.year, today.month, 1};
  for (auto _ : state) {
    keep(state, get_income_summary(ledger.conn(), format_date(first), format_date(today)));
  }
}

void dashboard(benchmark::State& state) {
  Ledger& ledger = ledger_of(static_cast<int>(state.range(0)));
  for (auto _ : state) keep(state, get_dashboard(ledger.conn()));
}

// What the accounts list does: the undated subtree balance of every account.
void every_account_balance(benchmark::State& state) {
  Ledger& ledger = ledger_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto accounts = list_accounts(ledger.conn());
    keep(state, accounts);
    for (const Account& account : accounts.value_or(std::vector<Account>{})) {
      keep(state, get_account_balance(ledger.conn(), account.id, {}));
    }
  }
}

// What the transactions view asks for: every transaction with its lines, no limit.
void list_all_transactions(benchmark::State& state) {
  Ledger& ledger = ledger_of(static_cast<int>(state.range(0)));
  for (auto _ : state) keep(state, list_transactions(ledger.conn(), std::nullopt, false));
}

// Chains of accounts by depth, made on first use and closed in main like the ledgers.
std::map<int, std::unique_ptr<Ledger>> chains;

// The trial balance over one account with a chain of descendants: the walk and the
// balance query should grow with the depth, not with its square.
void trial_balance_deep_tree(benchmark::State& state) {
  auto& ledger = chains[static_cast<int>(state.range(0))];
  if (!ledger) ledger = Ledger::chain(static_cast<int>(state.range(0)));
  for (auto _ : state) keep(state, get_trial_balance(ledger->conn(), std::nullopt));
}

// Runs last for each size and takes its postings out again, so the other benchmarks
// see the generated ledger only.
void post_transaction_3_lines(benchmark::State& state) {
  Ledger& ledger = ledger_of(static_cast<int>(state.range(0)));
  Connection& conn = ledger.conn();
  const std::int64_t cash = ledger.top_asset_id();
  // Cash and the two default accounts after it.
  const std::vector<EntryInput> lines = {{cash, 12.5, 0.0, "lunch"},
                                         {cash + 1, 7.5, 0.0, std::nullopt},
                                         {cash + 2, 0.0, 20.0, std::nullopt}};
  for (auto _ : state) keep(state, post_transaction(conn, "2025-06-15", "posted by bench", lines));
  auto removed = conn.execute_batch(
      "DELETE FROM entries WHERE transaction_id IN "
      "(SELECT id FROM transactions WHERE memo = 'posted by bench');"
      "DELETE FROM transactions WHERE memo = 'posted by bench';");
  if (!removed) state.SkipWithError(removed.error().c_str());
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(account_balance)->Apply(sizes);
BENCHMARK(trial_balance)->Apply(sizes);
BENCHMARK(balance_sheet)->Apply(sizes);
BENCHMARK(income_summary_month)->Apply(sizes);
BENCHMARK(dashboard)->Apply(sizes);
BENCHMARK(every_account_balance)->Apply(sizes);
BENCHMARK(list_all_transactions)->Apply(sizes);
BENCHMARK(post_transaction_3_lines)->Apply(sizes);
BENCHMARK(trial_balance_deep_tree)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(30000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tarnwick::bench::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  tarnwick::bench::ledgers.clear();
  tarnwick::bench::chains.clear();
  benchmark::Shutdown();
  return 0;
}
