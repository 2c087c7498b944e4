/*
 * Implements the counting semaphore with a counter guarded by a mutex and a condition variable;
 * waits block on the variable until the counter is positive, then take one unit under the lock.
 */
#include "platform/dispatch/Semaphore.h"

#include "platform/dispatch/Deadline.h"
#include "platform/foundation/Log.h"

namespace dispatch {

Semaphore::Semaphore(long initial) : value_(initial) {
  if (initial < 0) {
    NSLogError("A semaphore cannot start below zero (%ld); starting at zero.", initial);
    value_ = 0;
  }
}

void Semaphore::signal() {
  {
    std::lock_guard lock(mutex_);
    ++value_;
  }
  signalled_.notify_one();
}

void Semaphore::wait() {
  std::unique_lock lock(mutex_);
  signalled_.wait(lock, [this] { return value_ > 0; });
  --value_;
}

bool Semaphore::wait(double timeoutSeconds) {
  const auto deadline = detail::realDeadlineAfter(timeoutSeconds);
  std::unique_lock lock(mutex_);
  // On timeout with the counter still at zero nothing is taken; the predicate form also absorbs
  // spurious wake-ups.
  if (!signalled_.wait_until(lock, deadline, [this] { return value_ > 0; })) return false;
  --value_;
  return true;
}

}  // namespace dispatch
