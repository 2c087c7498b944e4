// A counting semaphore: wait() takes one unit, blocking until one is there; signal() adds one
// and wakes a waiter. Used to block a caller until another thread answers.
#pragma once

#include <condition_variable>
#include <mutex>

namespace dispatch {

class Semaphore {
 public:
  // A negative initial value is refused with a logged error and taken as zero.
  explicit Semaphore(long initial);
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  void signal();
  void wait();
  // Waits at most `timeoutSeconds` (negative or NaN: do not wait). Returns whether a unit
  // was taken.
  bool wait(double timeoutSeconds);

 private:
  std::mutex mutex_;
  std::condition_variable signalled_;
  long value_;  // guarded by mutex_
};

}  // namespace dispatch
