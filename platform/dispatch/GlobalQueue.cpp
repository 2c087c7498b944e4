// The default-priority global concurrent queue: a pool of detached worker threads that take
// blocks from one BlockQueue. Workers start when work arrives and no idle worker is left to
// take it, up to the pool size; they are never stopped, so nothing waits for them at exit.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/dispatch/BlockQueue.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Log.h"

namespace dispatch {
namespace {

int poolSize() {
  // At least two, so two blocks that wait for each other can both run on a single core.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 4);
}

class GlobalQueue final : public Queue {
 public:
  GlobalQueue() {
    // Virtual time moved: idle workers look again at the delayed blocks. Taking the lock orders
    // the wake-up after a worker's check.
    detail::onClockAdvanced([this] {
      { std::lock_guard lock(mutex_); }
      changed_.notify_all();
    });
  }

  void async(Block block) override {
    if (!block) {
      NSLogError("Refusing an empty block for the global queue.");
      return;
    }
    {
      std::lock_guard lock(mutex_);
      blocks_.pushReady(std::move(block));
      startWorkerIfNeeded();
    }
    changed_.notify_one();
  }

  void after(double seconds, Block block) override {
    if (!block) {
      NSLogError("Refusing an empty block for the global queue.");
      return;
    }
    {
      std::lock_guard lock(mutex_);
      blocks_.pushDelayed(detail::deadlineAfter(seconds), std::move(block));
      if (threads_ == 0) startWorker();  // someone has to watch the clock
    }
    // Idle workers recompute their wake-up time: the new block may be due first.
    changed_.notify_all();
  }

 private:
  // Caller holds mutex_.
  void startWorkerIfNeeded() {
    if (static_cast<int>(blocks_.readyCount()) > idle_ && threads_ < maxThreads_) startWorker();
  }

  // Caller holds mutex_.
  void startWorker() {
    try {
      std::thread([this] { work(); }).detach();
      ++threads_;
    } catch (const std::system_error& error) {
      NSLogError("Unable to start a worker thread: %s", error.what());
    }
  }

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      blocks_.promoteDue(dispatch::now());
      if (blocks_.hasReady()) {
        Block block = blocks_.popReady();
        startWorkerIfNeeded();
        ++running_;
        lock.unlock();
        block();
        block = nullptr;  // release what it captured outside the lock
        lock.lock();
        --running_;
        continue;
      }
      ++idle_;
      // On virtual time a delayed block becomes due only when the clock is advanced, which
      // wakes the workers.
      if (auto due = blocks_.nextDue(); due && !clockIsVirtual()) {
        changed_.wait_until(lock, *due);
      } else {
        changed_.wait(lock);
      }
      --idle_;
    }
  }

  const int maxThreads_ = poolSize();
  std::mutex mutex_;
  std::condition_variable changed_;  // a block was enqueued
  detail::BlockQueue blocks_;        // guarded by mutex_
  int threads_ = 0;                  // guarded by mutex_: workers started
  int idle_ = 0;                     // guarded by mutex_: workers waiting for a block
  int running_ = 0;                  // guarded by mutex_: blocks being run

 public:
  size_t outstanding() {
    std::lock_guard lock(mutex_);
    return blocks_.readyCount() + static_cast<size_t>(running_);
  }

  std::optional<Clock::time_point> nextDue() {
    std::lock_guard lock(mutex_);
    return blocks_.nextDue();
  }
};

GlobalQueue& sharedGlobalQueue() {
  static GlobalQueue* queue = new GlobalQueue;  // never destroyed: its workers outlive main()
  return *queue;
}

}  // namespace

Queue& globalQueue() { return sharedGlobalQueue(); }

size_t globalQueueOutstandingBlocks() { return sharedGlobalQueue().outstanding(); }

std::optional<Clock::time_point> detail::globalQueueNextDue() {
  return sharedGlobalQueue().nextDue();
}

}  // namespace dispatch
