/*
 * Tests the global queue on the real clock. Two blocks can run at once. Work runs off the main
 * thread and reports back on the main queue. Every block of a burst of 500 runs. Delayed blocks
 * run in due order, and not before their delay.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Semaphore.h"

namespace dispatch {
namespace {

using Clock = std::chrono::steady_clock;

TEST(GlobalQueueTest, RunsBlocksAtTheSameTime) {
  // Each block waits for the other one to start: on a serial queue the first would time out.
  struct Rendezvous {
    Semaphore firstStarted{0}, secondStarted{0};
    std::atomic<int> met{0};
    Semaphore finished{0};
  };
  auto r = std::make_shared<Rendezvous>();
  globalQueue().async([r] {
    r->firstStarted.signal();
    if (r->secondStarted.wait(5)) ++r->met;
    r->finished.signal();
  });
  globalQueue().async([r] {
    r->secondStarted.signal();
    if (r->firstStarted.wait(5)) ++r->met;
    r->finished.signal();
  });
  // One wait per block, since each block signals finished exactly once.
  ASSERT_TRUE(r->finished.wait(10));
  ASSERT_TRUE(r->finished.wait(10));
  EXPECT_EQ(r->met, 2);
}

TEST(GlobalQueueTest, WorkRunsOffTheMainThreadAndReportsBackOnTheMainQueue) {
  // The main loop's thread is the one that calls runMainQueueUntilIdle, so isMainThread is true
  // here and false on workers.
  runMainQueueUntilIdle();  // makes this thread the main thread
  struct Result {
    std::atomic<bool> workerWasMain{true};
    std::optional<int> value;  // written and read on the main thread only
    bool deliveredOnMain = false;
  };
  auto result = std::make_shared<Result>();
  globalQueue().async([result] {
    result->workerWasMain = isMainThread();
    const int sum = 6 * 7;
    mainQueue().async([result, sum] {
      result->deliveredOnMain = isMainThread();
      result->value = sum;
    });
  });
  // The test returns only once the main queue has run the reply block, with a 5 s limit.
  ASSERT_TRUE(runMainLoopUntil([result] { return result->value.has_value(); }, 5));
  EXPECT_FALSE(result->workerWasMain);
  EXPECT_TRUE(result->deliveredOnMain);
  EXPECT_EQ(*result->value, 42);
}

TEST(GlobalQueueTest, RunsEveryBlockOfABurst) {
  // Far more blocks than the pool has workers, so workers must keep taking queued blocks.
  constexpr int kBlocks = 500;
  struct Count {
    std::atomic<int> ran{0};
    Semaphore done{0};
  };
  auto count = std::make_shared<Count>();
  for (int i = 0; i < kBlocks; ++i) {
    globalQueue().async([count] {
      // The atomic increment gives each block a distinct count, so exactly one block sees 500 and
      // signals.
      if (++count->ran == kBlocks) count->done.signal();
    });
  }
  ASSERT_TRUE(count->done.wait(10));
  EXPECT_EQ(count->ran, kBlocks);
}

TEST(GlobalQueueTest, DelayedBlocksRunNotBeforeTheirTimeAndInDueOrder) {
  struct Order {
    std::atomic<int> next{0};
    std::atomic<int> early{-1}, late{-1};
    Clock::time_point lateRan;
    Semaphore done{0};
  };
  auto order = std::make_shared<Order>();
  // No VirtualTime here, so the delays pass on the real steady clock.
  const auto start = Clock::now();
  globalQueue().after(0.06, [order] {
    order->lateRan = Clock::now();
    order->late = order->next++;
    order->done.signal();
  });
  // Enqueued second but due first, so it must take order slot 0.
  globalQueue().after(0.02, [order] {
    order->early = order->next++;
    order->done.signal();
  });
  ASSERT_TRUE(order->done.wait(5));
  ASSERT_TRUE(order->done.wait(5));
  EXPECT_EQ(order->early, 0);
  EXPECT_EQ(order->late, 1);
  // The late block must not run before its 60 ms delay.
  EXPECT_GE(order->lateRan - start, std::chrono::milliseconds(60));
}

}  // namespace
}  // namespace dispatch
