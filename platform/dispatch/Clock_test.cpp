/*
 * Tests virtual time through the main and global queues: time stays put until the main loop or
 * sleepFor advances it, delayed blocks run in due order, and advancing the real clock is refused.
 * The fixture's VirtualTime member switches to virtual time for each test and restores the
 * previous clock afterwards.
 */
#include "platform/dispatch/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"

namespace dispatch {
namespace {

class VirtualClockTest : public ::testing::Test {
 protected:
  // Drains blocks left by earlier tests and makes this thread the main thread.
  void SetUp() override { runMainQueueUntilIdle(); }
  VirtualTime time;
  std::shared_ptr<std::mutex> lock_ = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
  // The block shares the lock and log through shared_ptr copies, so it stays valid even if it runs
  // on a worker after the fixture is gone.
  Block record(std::string what) {
    return [lock = lock_, log = log_, what] {
      std::lock_guard guard(*lock);
      log->push_back(what);
    };
  }
  std::vector<std::string> logged() {
    std::lock_guard guard(*lock_);
    return *log_;
  }
};

TEST_F(VirtualClockTest, TimeStandsStillUntilAdvancedAndDelayedBlocksRunInDueOrder) {
  const auto start = now();
  mainQueue().after(2.0, record("main 2s"));
  globalQueue().after(1.0, record("global 1s"));
  mainQueue().after(3600, record("an hour"));
  // Settling runs only ready work; the delayed blocks stay pending, and the clock does not move.
  ASSERT_TRUE(runUntilSettled());
  EXPECT_EQ(now(), start);
  EXPECT_TRUE(logged().empty());
  ASSERT_TRUE(nextTimerDue());
  // The earliest of the three is the global block, due one second after start.
  EXPECT_EQ(*nextTimerDue() - start, std::chrono::seconds(1));

  // Running the loop for real does not move virtual time either.
  EXPECT_FALSE(runMainLoopUntil([] { return false; }, 0.05));
  EXPECT_TRUE(logged().empty());

  // runMainLoopFor advances virtual time by 2.5 s. The 1 s and 2 s blocks become due and run in
  // due order; the hour block stays.
  ASSERT_TRUE(runMainLoopFor(2.5));
  EXPECT_EQ(logged(), (std::vector<std::string>{"global 1s", "main 2s"}));
  EXPECT_EQ(now() - start, std::chrono::milliseconds(2500));

  // An hour passes at once.
  ASSERT_TRUE(runMainLoopFor(3600));
  EXPECT_EQ(logged().back(), "an hour");
  EXPECT_FALSE(nextTimerDue());
}

TEST_F(VirtualClockTest, ABlockThatKeepsReArmingCannotHoldTheLoopAndSleepMovesTheClock) {
  auto ticks = std::make_shared<std::atomic<int>>(0);
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  struct Ticker {
    static void arm(std::shared_ptr<std::atomic<int>> count,
                    std::shared_ptr<std::atomic<bool>> stop) {
      mainQueue().after(0.1, [count, stop] {
        if (*stop) return;
        ++*count;
        arm(count, stop);
      });
    }
  };
  Ticker::arm(ticks, stopped);
  ASSERT_TRUE(runMainLoopFor(1.05));
  // Each run re-arms 0.1 s later, so ticks fall at 0.1 through 1.0 within 1.05 s, which makes ten,
  // and the loop still returns.
  EXPECT_EQ(ticks->load(), 10);
  *stopped = true;

  const auto before = now();
  // On virtual time the sleep advances the clock by exactly 30 s.
  sleepFor(30);
  EXPECT_EQ(now() - before, std::chrono::seconds(30));
}

TEST(RealClockTest, AdvancingTheRealClockIsRefused) {
  ASSERT_FALSE(clockIsVirtual());
  const auto before = now();
  advanceClock(3600);
  // Only the real elapsed time passed, far less than the hour asked for.
  EXPECT_LT(now() - before, std::chrono::seconds(3600));
}

}  // namespace
}  // namespace dispatch
