#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace tarnwick {

inline std::vector<std::string> this_environment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  return env;
}

// Whether strace has attached every thread of the process.
inline bool every_thread_traced_by(pid_t pid, pid_t tracer) {
  std::error_code gone;
  const std::string traced = "TracerPid:\t" + std::to_string(tracer) + "\n";
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
    if (read_bytes(task.path() / "status").find(traced) == std::string::npos) return false;
  }
  return !gone;
}

// The bridge over the test's data home, in a process group of its own that ends with it.
// Every call waits for its answer as long as a loaded machine may need.
class Bridge {
 public:
  Bridge() : Bridge(std::vector<std::string>{}, false) {}

  // The bridge run by a launcher (strace from its very start, say); with may_stop, a start
  // that stops is an outcome for the test to judge, not a failure.
  Bridge(std::vector<std::string> launcher, bool may_stop)
      : process_(with_bridge(std::move(launcher)), this_environment(),
                 PIPE_STDOUT | PIPE_STDERR | OWN_PROCESS_GROUP) {
    const std::string line = process_.first_line();
    const std::string prefix = "listening on http://127.0.0.1:";
    if (!may_stop) {
      EXPECT_TRUE(line.starts_with(prefix)) << "the bridge did not start: " << line;
    }
    if (!line.starts_with(prefix)) return;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(line.substr(prefix.size())));
    // One connection, so every call is served by the one thread that strace counts on.
    client_->set_keep_alive(true);
    client_->set_read_timeout(120);
  }

  pid_t pid() const { return process_.pid(); }
  bool listening() const { return client_ != nullptr; }

  // What a bridge that stopped wrote, and its exit status.
  std::pair<int, std::string> stop() {
    std::string text = process_.rest_of_stderr();
    return {process_.wait(), std::move(text)};
  }

  // Puts the bridge under strace with these options from now on: system calls are
  // counted from here, once every thread is traced.
  void trace(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {"strace", "-f", "-qq", "-p", std::to_string(pid())};
    argv.insert(argv.end(), options.begin(), options.end());
    tracer_.emplace(argv, this_environment());
    while (!every_thread_traced_by(pid(), tracer_->pid())) {
      if (!tracer_->running()) return ADD_FAILURE() << "strace did not attach";
      std::this_thread::yield();
    }
  }

  // Takes the bridge out from under strace, which writes out its log as it goes.
  void untrace() {
    if (tracer_) tracer_->stop();
    tracer_.reset();
  }

  // The answer's status and body; nothing when the bridge died before answering.
  std::optional<std::pair<int, std::string>> call(const std::string& command,
                                                  const nlohmann::json& args = {}) {
    if (!client_) return std::nullopt;
    auto result = client_->Post("/invoke/" + command, args.is_null() ? "{}" : args.dump(),
                                "application/json");
    if (!result) return std::nullopt;
    return std::pair{result->status, result->body};
  }
  bool succeeds(const std::string& command, const nlohmann::json& args = {}) {
    auto answer = call(command, args);
    EXPECT_TRUE(answer) << command << ": no answer";
    return answer && answer->first == 200;
  }

 private:
  static std::vector<std::string> with_bridge(std::vector<std::string> argv) {
    argv.insert(argv.end(), {TARNWICK_SERVE_PATH, "--port", "0"});
    return argv;
  }

  ChildProcess process_;
  std::optional<ChildProcess> tracer_;  // ends before the bridge
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace tarnwick
