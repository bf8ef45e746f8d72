/*
 * Keeps the console output and also collects the real time per iteration of each operation at each
 * argument, then prints them as one table when the run finishes. Rows and columns come from what
 * ReportRuns saw.
 */
#include "summary_reporter.hpp"

#include <algorithm>
#include <cstdio>

namespace tarnwick::bench {
namespace {

// The adjusted real time is in the run's own unit; dividing by units per second gives seconds, so
// 250 in milliseconds is 0.25 s.
double seconds_per_iteration(const benchmark::BenchmarkReporter::Run& run) {
  double per_second = 1.0;
  switch (run.time_unit) {
    case benchmark::kNanosecond:
      per_second = 1e9;
      break;
    case benchmark::kMicrosecond:
      per_second = 1e6;
      break;
    case benchmark::kMillisecond:
      per_second = 1e3;
      break;
    case benchmark::kSecond:
      break;
  }
  return run.GetAdjustedRealTime() / per_second;
}

// Chooses the largest unit not above the value: 0.25 s prints as 250.00 ms, 0.00002 s as 20.0 us.
std::string readable(double seconds) {
  char text[32];
  if (seconds >= 1.0) {
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  } else if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  }
  return text;
}

// Keeps first-seen order, so rows and columns follow the order runs are reported.
void add_once(std::vector<std::string>& list, const std::string& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Failed runs and aggregates are left out, so a failed size shows as "-".
    if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
    add_once(operations_, run.run_name.function_name);
    add_once(sizes_, run.run_name.args);
    seconds_[run.run_name.function_name][run.run_name.args] = seconds_per_iteration(run);
  }
}

void SummaryReporter::Finalize() {
  std::FILE* out = stdout;
  std::fflush(out);
  std::fprintf(
      out,
      "\nReal time per operation, by ledger size (transactions; levels for a deep tree):\n%-24s",
      "operation");
  for (const std::string& size : sizes_) std::fprintf(out, "%14s", size.c_str());
  std::fprintf(out, "\n");
  for (const std::string& operation : operations_) {
    std::fprintf(out, "%-24s", operation.c_str());
    for (const std::string& size : sizes_) {
      auto found = seconds_[operation].find(size);
      std::fprintf(out, "%14s",
                   found == seconds_[operation].end() ? "-" : readable(found->second).c_str());
    }
    std::fprintf(out, "\n");
  }
}

}  // namespace tarnwick::bench
