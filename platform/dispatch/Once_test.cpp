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

  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      once.run([&] {
        ++runs;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ready = true;
      });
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
