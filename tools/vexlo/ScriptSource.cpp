/*
 * Reads script lines without reading ahead: LineReader splits a descriptor's bytes into lines
 * capped at kMaxScriptLine, buffering at most one read, and ScriptSource puts it on a detached
 * thread. The main thread's next() sets want_, wakes the reader and runs the main loop until
 * ready_; the reader reads one line, stores it or the error under lock_, sets ready_ and posts an
 * empty task. The reader thread returns after the first result that is not a line, and a recorded
 * error is then answered by every later next() without reading.
 */
#include "tools/vexlo/ScriptSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"

namespace vexlo_cli {

bool LineReader::fill() {
  // Once the end or an error is reached, no further read is tried.
  if (eof_) return false;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
    if (got > 0) {
      start_ = 0;
      end_ = static_cast<size_t>(got);
      return true;
    }
    // A read interrupted by a signal is retried rather than taken as the end.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure_ = errno;
    eof_ = true;
    return false;
  }
}

// Lines may span several buffer fills: each pass takes the bytes up to a line feed or the whole
// buffer, and refills only when the buffer is used up.
LineReader::Result LineReader::next(std::string* line) {
  line->clear();
  for (;;) {
    const char* from = buffer_ + start_;
    const void* found = std::memchr(from, '\n', end_ - start_);
    const size_t take =
        found ? static_cast<size_t>(static_cast<const char*>(found) - from) : end_ - start_;
    // The limit is checked before appending: 8192 bytes then a line feed gives a Line, 8193 gives
    // TooLong, and 3 × 8192 NULs give TooLong on the third 4096-byte fill (8192 + 4096 > 8192).
    if (line->size() + take > kMaxScriptLine) {
      // Nothing more is read: the script ends here.
      line->clear();
      start_ = end_ = 0;
      return Result::TooLong;
    }
    line->append(from, take);
    if (found) {
      // Skips the line feed, so the next call starts on the following line.
      start_ += take + 1;
      return Result::Line;
    }
    start_ = end_ = 0;
    if (!fill()) {
      if (failure_ != 0) return Result::Failed;
      // A last line without a line feed comes back as a Line; the call after it then gives End.
      return line->empty() ? Result::End : Result::Line;
    }
  }
}

ScriptSource::ScriptSource(int fd) : reader_(fd) {
  // The thread captures this and is never joined, so the source must outlive it.
  std::thread([this] { run(); }).detach();
}

void ScriptSource::run() {
  for (;;) {
    {
      std::unique_lock lock(lock_);
      // Nothing is read until next() asks, which keeps unread script bytes in the descriptor.
      wanted_.wait(lock, [this] { return want_; });
      want_ = false;
    }
    std::string line;
    // Read outside the lock, so a blocking read never holds lock_ against next().
    const LineReader::Result result = reader_.next(&line);
    ++lineNumber_;
    {
      std::lock_guard lock(lock_);
      switch (result) {
        case LineReader::Result::Line:
          line_ = std::move(line);
          break;
        case LineReader::Result::End:
          line_.reset();
          break;
        case LineReader::Result::TooLong:
          line_.reset();
          error_ = "line " + std::to_string(lineNumber_) + " is longer than " +
                   std::to_string(kMaxScriptLine) + " bytes";
          break;
        case LineReader::Result::Failed:
          line_.reset();
          error_ = "cannot read line " + std::to_string(lineNumber_) + ": " +
                   std::strerror(reader_.failure());
          break;
      }
      ready_ = true;
    }
    dispatch::mainQueue().async([] {});  // wakes the main loop
    if (result != LineReader::Result::Line) return;
  }
}

std::optional<std::string> ScriptSource::next(std::string* error) {
  {
    std::lock_guard lock(lock_);
    // A recorded error is sticky: it is answered at once, and the finished reader thread is not
    // asked again.
    if (!error_.empty()) {
      *error = error_;
      return std::nullopt;
    }
    want_ = true;
    // Cleared before the reader is woken, so that a stale ready_ cannot end the wait early.
    ready_ = false;
  }
  wanted_.notify_one();
  dispatch::runMainLoopUntil(
      [this] {
        std::lock_guard lock(lock_);
        return ready_;
      },
      1e9);
  std::lock_guard lock(lock_);
  ready_ = false;
  *error = error_;
  return std::move(line_);
}

// Standard input is not handled here; only a named regular file is accepted.
int openScript(const std::string& path, std::string* error) {
  // O_CLOEXEC keeps the script's descriptor out of processes started later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = "cannot read the script '" + path + "': " + std::strerror(errno);
    return -1;
  }
  struct stat status {};
  // Anything but a regular file is closed and rejected, e.g. a directory or a FIFO.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    *error = "the script '" + path + "' is not a regular file";
    return -1;
  }
  // Opened without blocking so that a FIFO cannot hold up the check; a file reads as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace vexlo_cli
