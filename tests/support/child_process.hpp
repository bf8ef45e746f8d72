#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What a child does besides writing to the test's own streams.
enum ChildOptions : unsigned {
  PIPE_STDOUT = 1,
  PIPE_STDERR = 2,
  OWN_PROCESS_GROUP = 4,  // so that whatever it starts ends with it
};

// A program the test runs, found on PATH, with exactly the environment given; killed
// (with its whole group when it has one of its own) when dropped.
class ChildProcess {
 public:
  // Standard error goes to stderr_file when one is named and it is not piped.
  ChildProcess(std::vector<std::string> argv, std::vector<std::string> env, unsigned options = 0,
               const std::string& stderr_file = "") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if ((options & PIPE_STDOUT) && ::pipe(out) == 0) {
      posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
      posix_spawn_file_actions_addclose(&actions, out[0]);
    }
    if ((options & PIPE_STDERR) && ::pipe(err) == 0) {
      posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
      posix_spawn_file_actions_addclose(&actions, err[0]);
    } else if (!stderr_file.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options & OWN_PROCESS_GROUP) {
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
      posix_spawnattr_setpgroup(&attributes, 0);
    }
    std::vector<char*> args, envp;
    for (auto& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), envp.data()) != 0) {
      pid_ = -1;
    }
    if (options & OWN_PROCESS_GROUP) group_ = pid_;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int unused : {out[1], err[1]}) {
      if (unused >= 0) ::close(unused);
    }
    stdout_ = out[0];
    stderr_ = err[0];
  }
  ~ChildProcess() {
    // The group may outlive its first process.
    if (group_ > 0) ::kill(-group_, SIGKILL);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {stdout_, stderr_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The first line of standard output, waiting until it is written or the process ends.
  std::string first_line() {
    std::string line;
    char c;
    while (stdout_ >= 0 && ::read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  std::string rest_of_stderr() {
    std::string text;
    char buffer[256];
    for (ssize_t got; stderr_ >= 0 && (got = ::read(stderr_, buffer, sizeof buffer)) > 0;) {
      text.append(buffer, got);
    }
    return text;
  }

  pid_t pid() const { return pid_; }

  bool running() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) ended(status);
    return pid_ > 0;
  }

  // The exit status once the process has ended; -1 for a signal or no process.
  int wait() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) ended(status);
    return status_.value_or(-1);
  }

  // The exit status if the process ends within the limit; it runs on its own clock.
  std::optional<int> exit_status(std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    for (auto waited = 0ms; running() && waited < limit; waited += 100ms) {
      std::this_thread::sleep_for(100ms);
    }
    if (running()) return std::nullopt;
    return status_;
  }

  // Asks the process to end and waits until it has.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    wait();
  }

 private:
  void ended(int status) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
  }

  pid_t pid_ = -1;
  pid_t group_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  std::optional<int> status_;
};
