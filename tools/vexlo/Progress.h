// A one-line progress display on standard error, shown only when standard error is a terminal:
// the current step, a bar when the step knows how many items it has, and the time it has taken,
// redrawn a few times a second.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace vexlo_cli {

class Progress {
 public:
  Progress();
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // False when nothing is shown (standard error is not a terminal).
  bool enabled() const { return enabled_; }
  // Starts a step ("Reading messages") of `total` items (0: unknown); the previous one is
  // finished with its time.
  void step(const std::string& text, int64_t total = 0);
  // How many items of the step are done; safe from any thread.
  void advance(int64_t done);
  // Finishes the current step with a closing remark ("1,000,000 messages").
  void done(const std::string& remark = {});

 private:
  void draw(bool final);
  const bool enabled_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string text_;                               // guarded by mutex_
  std::chrono::steady_clock::time_point started_;  // guarded by mutex_
  int64_t total_ = 0;                              // guarded by mutex_
  int64_t done_ = 0;                               // guarded by mutex_
  bool active_ = false;                            // guarded by mutex_
  bool stopping_ = false;                          // guarded by mutex_
  std::thread ticker_;
};

}  // namespace vexlo_cli
