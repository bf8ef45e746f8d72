#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tarnwick::bench {

// The console output, followed by one table: a row per operation, a column per
// ledger size, so that the growth shows at a glance.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::vector<std::string> operations_;
  std::vector<std::string> sizes_;
  std::map<std::string, std::map<std::string, double>> seconds_;  // operation, size
};

}  // namespace tarnwick::bench
