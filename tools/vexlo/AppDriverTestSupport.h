// Driving a running `vexlo app` from a test, action by action: the test writes actions to its
// standard input and reads the JSON screens it prints, so that something can happen in another
// process (a settings change) between two actions.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/LineReaderTestSupport.h"

extern char** environ;

namespace vexlo_cli::testing {

class AppDriver {
 public:
  static std::unique_ptr<AppDriver> start(const std::vector<std::string>& arguments) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return nullptr;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return nullptr;
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (error != 0) {
      ::close(in[1]);
      ::close(out[0]);
      return nullptr;
    }
    return std::unique_ptr<AppDriver>(new AppDriver(pid, in[1], out[0]));
  }

  ~AppDriver() {
    closeInput();
    if (!exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }
  AppDriver(const AppDriver&) = delete;
  AppDriver& operator=(const AppDriver&) = delete;

  // Writes the actions (one per line) to the app's standard input.
  bool send(const std::string& actions) {
    size_t written = 0;
    while (written < actions.size()) {
      const ssize_t n = ::write(in_, actions.data() + written, actions.size() - written);
      if (n <= 0) return false;
      written += static_cast<size_t>(n);
    }
    return true;
  }

  // The next JSON screen the app prints (from a line "{" to a line "}"), or nothing when none
  // comes within the time or the app ends first.
  std::optional<nlohmann::json> nextScreen(double timeoutSeconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds));
    std::string document;
    bool inside = false;
    while (auto line = readLine(deadline)) {
      if (*line == "{") {
        inside = true;
        document.clear();
      }
      if (!inside) continue;
      document += *line + "\n";
      if (*line == "}") return nlohmann::json::parse(document);
    }
    return std::nullopt;
  }

  // Ends the input and returns the exit status, or -1 when the app does not end within a minute.
  int finish() {
    closeInput();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readLine(deadline)) {
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  AppDriver(pid_t pid, int in, int out) : pid_(pid), in_(in), out_(out), reader_(out) {}

  void closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  std::optional<std::string> readLine(std::chrono::steady_clock::time_point deadline) {
    return reader_.readLine(deadline);
  }

  pid_t pid_;
  int in_, out_;
  bool exited_ = false;
  ns::testing::LineReader reader_;
};

}  // namespace vexlo_cli::testing
