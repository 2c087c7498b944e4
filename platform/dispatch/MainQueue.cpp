// The main queue and its driving: blocks wait in one BlockQueue and run on whichever thread
// calls the run functions of MainLoop.h.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/dispatch/BlockQueue.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Log.h"

namespace dispatch {
namespace {

// How long a waiting driver sleeps at most before checking `done` again, so a condition set by
// another thread without enqueueing anything is still noticed.
constexpr auto kRecheckInterval = std::chrono::milliseconds(10);

class MainQueue final : public Queue {
 public:
  MainQueue() {
    // Virtual time moved: a delayed block may be due now. Taking the lock orders the wake-up
    // after a driver's check, so it cannot slip in between the check and the wait.
    detail::onClockAdvanced([this] {
      { std::lock_guard lock(mutex_); }
      changed_.notify_all();
    });
  }

  void async(Block block) override {
    if (!block) {
      NSLogError("Refusing an empty block for the main queue.");
      return;
    }
    {
      std::lock_guard lock(mutex_);
      blocks_.pushReady(std::move(block));
    }
    changed_.notify_one();
  }

  void after(double seconds, Block block) override {
    if (!block) {
      NSLogError("Refusing an empty block for the main queue.");
      return;
    }
    {
      std::lock_guard lock(mutex_);
      blocks_.pushDelayed(detail::deadlineAfter(seconds), std::move(block));
    }
    changed_.notify_one();
  }

  // Makes the caller the driver. False when another thread is driving.
  bool beginDriving() {
    std::lock_guard lock(mutex_);
    const auto self = std::this_thread::get_id();
    if (depth_ > 0 && driver_ != self) return false;
    driver_ = self;
    ++depth_;
    if (firstDriver_ == std::thread::id()) firstDriver_ = self;
    return true;
  }

  void endDriving() {
    std::lock_guard lock(mutex_);
    if (--depth_ == 0) driver_ = std::thread::id();
  }

  bool isDriver() {
    const auto self = std::this_thread::get_id();
    std::lock_guard lock(mutex_);
    if (depth_ > 0) return driver_ == self;
    if (firstDriver_ != std::thread::id()) return firstDriver_ == self;
    return syscall(SYS_gettid) == getpid();
  }

  // The next block that is ready now, or an empty block.
  Block takeReady() {
    std::lock_guard lock(mutex_);
    blocks_.promoteDue(dispatch::now());
    return blocks_.hasReady() ? blocks_.popReady() : Block();
  }

  // Sleeps until a block may be ready, the real time `limit` passes or kRecheckInterval
  // elapses. On virtual time a delayed block becomes due only when the clock is advanced,
  // which wakes the queue.
  void waitForWork(Clock::time_point limit) {
    std::unique_lock lock(mutex_);
    blocks_.promoteDue(dispatch::now());
    if (blocks_.hasReady()) return;
    auto wake = std::min(limit, Clock::now() + kRecheckInterval);
    if (auto due = blocks_.nextDue(); due && !clockIsVirtual()) wake = std::min(wake, *due);
    changed_.wait_until(lock, wake);
  }

  std::optional<Clock::time_point> nextDue() {
    std::lock_guard lock(mutex_);
    return blocks_.nextDue();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;  // a block was enqueued
  detail::BlockQueue blocks_;        // guarded by mutex_
  std::thread::id driver_;           // guarded by mutex_: the thread driving while depth_ > 0
  int depth_ = 0;                    // guarded by mutex_: nested runs on driver_
  std::thread::id firstDriver_;      // guarded by mutex_
};

MainQueue& theMainQueue() {
  static MainQueue* queue = new MainQueue;  // never destroyed: blocks may arrive during exit
  return *queue;
}

// Holds the driver role for one run function.
class Driving {
 public:
  Driving() : ok_(theMainQueue().beginDriving()) {}
  ~Driving() {
    if (ok_) theMainQueue().endDriving();
  }
  Driving(const Driving&) = delete;
  Driving& operator=(const Driving&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace

Queue& mainQueue() { return theMainQueue(); }

std::optional<Clock::time_point> detail::mainQueueNextDue() { return theMainQueue().nextDue(); }

void runMainQueueUntilIdle() {
  Driving driving;
  if (!driving.ok()) {
    NSLogError("The main queue is being driven by another thread.");
    return;
  }
  while (Block block = theMainQueue().takeReady()) block();
}

bool runMainLoopUntil(const std::function<bool()>& done, double timeoutSeconds) {
  if (!done) {
    NSLogError("runMainLoopUntil needs a condition.");
    return false;
  }
  Driving driving;
  if (!driving.ok()) {
    NSLogError("The main queue is being driven by another thread.");
    return false;
  }
  const auto limit = detail::realDeadlineAfter(timeoutSeconds);
  auto& queue = theMainQueue();
  for (;;) {
    if (done()) return true;
    if (Block block = queue.takeReady()) {
      block();
      continue;
    }
    if (Clock::now() >= limit) return false;
    queue.waitForWork(limit);
  }
}

bool isMainThread() { return theMainQueue().isDriver(); }

}  // namespace dispatch
