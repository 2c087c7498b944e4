/*
 * Tests that Once runs its block a single time when sixteen threads call it together, and that the
 * threads that lose the race return only after the block has finished.
 */
#include "platform/dispatch/Once.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace dispatch {
namespace {

TEST(OnceTest, RunsOnceAndConcurrentFirstCallersWaitForIt) {
  static Once once;
  std::atomic<int> runs{0};
  std::atomic<bool> ready{false};
  std::atomic<int> sawUnfinished{0};
  std::atomic<bool> go{false};
  std::atomic<int> arrived{0};

  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      ++arrived;
      once.run([&] {
        ++runs;
        // The first caller holds the work until every thread has come to it.
        while (arrived < 16) std::this_thread::yield();
        ready = true;
      });
      // A caller that returned from run before the block set ready would count here; the
      // expectation below requires that none did.
      if (!ready) ++sawUnfinished;
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sawUnfinished, 0);
  once.run([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace dispatch
