// Lines from another process's output, read with a deadline: for the tests that talk to a process
// they started.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

namespace ns::testing {

class LineReader {
 public:
  // Reads from fd, which the reader does not own.
  explicit LineReader(int fd) : fd_(fd) {}

  // The next line without its line feed, or nothing when none comes by the deadline or the
  // other side closed its end first.
  std::optional<std::string> readLine(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd readable = {fd_, POLLIN, 0};
      if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t size = ::read(fd_, chunk, sizeof chunk);
      if (size <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(size));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

}  // namespace ns::testing
