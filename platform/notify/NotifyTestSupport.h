// Helpers for the notification tests: a throw-away device folder and a peer process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/LineReaderTestSupport.h"
#include "platform/foundation/LogCapture.h"

extern char** environ;

namespace notify::testing {

// A fresh device folder made current for the test's lifetime; `extra` lengthens its path.
class TemporaryDevice {
 public:
  explicit TemporaryDevice(const std::string& extra = {}) {
    char pattern[] = "/tmp/vexlo-notify-test-XXXXXX";
    base_ = ::mkdtemp(pattern);
    root_ = extra.empty() ? base_ : base_ + "/" + extra;
    std::filesystem::create_directories(root_);
    previous_ = ns::FileManager::defaultManager().root();
    ns::FileManager::defaultManager().setRoot(root_);
  }
  ~TemporaryDevice() {
    ns::FileManager::defaultManager().setRoot(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }
  TemporaryDevice(const TemporaryDevice&) = delete;
  TemporaryDevice& operator=(const TemporaryDevice&) = delete;

  const std::string& root() const { return root_; }
  std::string socketFolder() const { return root_ + "/var/run/vexlo-notify"; }

  // Names in the socket folder that are sockets.
  std::vector<std::string> sockets() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(socketFolder(), error)) {
      if (entry.is_socket()) names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  std::string base_, root_, previous_;
};

// A child process whose standard output the test reads line by line.
class Peer {
 public:
  static std::unique_ptr<Peer> start(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return nullptr;
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (error != 0) {
      ::close(out[0]);
      return nullptr;
    }
    return std::unique_ptr<Peer>(new Peer(pid, out[0]));
  }

  ~Peer() {
    if (!exitCode_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // The next line without its line feed, or nothing when none comes in time.
  std::optional<std::string> readLine(double timeoutSeconds = 10) {
    return reader_.readLine(std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(timeoutSeconds)));
  }

  // The exit code (128 + signal when killed), or nothing when it does not end in time.
  std::optional<int> waitForExit(double timeoutSeconds = 10) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // A descriptor that becomes readable when the process ends: waiting costs no polling.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    while (!exitCode_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || ended < 0) break;
      pollfd readable = {ended, POLLIN, 0};
      ::poll(&readable, 1, static_cast<int>(left.count()));
    }
    if (ended >= 0) ::close(ended);
    return exitCode_;
  }

  void signal(int number) { ::kill(pid_, number); }

  // Stops the peer and returns once every one of its threads has stopped.
  bool stop() {
    if (::kill(pid_, SIGSTOP) != 0) return false;
    int status = 0;
    return ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }

 private:
  Peer(pid_t pid, int out) : pid_(pid), out_(out), reader_(out) {}
  pid_t pid_;
  int out_;
  ns::testing::LineReader reader_;
  std::optional<int> exitCode_;
};

// Collects log lines instead of printing them, for as long as it lives.
using LogCapture = ns::log::LogCapture;

}  // namespace notify::testing
