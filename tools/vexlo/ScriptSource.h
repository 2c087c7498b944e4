// The lines of actions a driven process reads: from a script file or from standard input.
//
// Lines are read one at a time and only when asked for, so a script that never ends (a device
// file, `yes hooks | vexlo app ...`) costs one line of memory, and an action runs before the next
// line is read. A line longer than kMaxScriptLine bytes is an error, not a buffer that grows.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace vexlo_cli {

inline constexpr size_t kMaxScriptLine = 8192;

// Reads lines of at most kMaxScriptLine bytes from a file descriptor, with a buffer of its own
// that never holds more than one read's worth ahead. Not thread-safe.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  enum class Result { Line, End, TooLong, Failed };
  // The next line without its line feed (a last line without one counts too).
  Result next(std::string* line);
  // The errno of the read that failed.
  int failure() const { return failure_; }

 private:
  // Reads more into the empty buffer; false at the end or on an error (failure_ set).
  bool fill();
  int fd_;
  char buffer_[4096];
  size_t start_ = 0, end_ = 0;
  bool eof_ = false;
  int failure_ = 0;
};

// Lines for the main thread: a reader thread waits on the descriptor (which may block for as long
// as standard input stays silent) while the main thread keeps running the main queue, so
// notifications and timers go on. The reader reads a line only when next() asks for it.
class ScriptSource {
 public:
  // Takes the descriptor; the source lives as long as the process (its thread may be blocked
  // reading at exit).
  explicit ScriptSource(int fd);
  ScriptSource(const ScriptSource&) = delete;
  ScriptSource& operator=(const ScriptSource&) = delete;

  // The next line, or nothing at the end of the input; *error says why when reading failed or
  // the line was too long (empty at a clean end).
  std::optional<std::string> next(std::string* error);

 private:
  void run();

  LineReader reader_;
  std::mutex lock_;
  std::condition_variable wanted_;
  bool want_ = false;                // guarded by lock_
  bool ready_ = false;               // guarded by lock_
  std::optional<std::string> line_;  // guarded by lock_
  std::string error_;                // guarded by lock_
  size_t lineNumber_ = 0;            // reader thread only
};

// Opens a script given by name: it must be a readable regular file. Answers the descriptor, or
// -1 with the reason in *error.
int openScript(const std::string& path, std::string* error);

}  // namespace vexlo_cli
