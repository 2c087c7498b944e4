#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/foundation/Log.h"

namespace dispatch {
namespace {

using Clock = std::chrono::steady_clock;

// The main queue is a process-wide singleton: every test starts from an empty ready list and
// keeps what its blocks touch in shared state, so a block left over can never dangle.
class MainQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { runMainQueueUntilIdle(); }
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
  Block record(std::string what) {
    return [log = log_, what] { log->push_back(what); };
  }
};

TEST_F(MainQueueTest, RunsBlocksInEnqueueOrderIncludingBlocksEnqueuedWhileDraining) {
  mainQueue().async(record("a"));
  mainQueue().async([this] {
    log_->push_back("b");
    mainQueue().async([this] {
      log_->push_back("d");
      mainQueue().async(record("e"));
    });
  });
  mainQueue().async(record("c"));

  runMainQueueUntilIdle();

  EXPECT_EQ(*log_, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(MainQueueTest, DelayedBlocksWaitForTheirTimeAndRunByDueTime) {
  const auto start = Clock::now();
  mainQueue().after(0.08, record("late"));
  mainQueue().after(0.04, record("early"));
  mainQueue().async(record("now"));

  runMainQueueUntilIdle();
  EXPECT_EQ(*log_, (std::vector<std::string>{"now"}));

  ASSERT_TRUE(runMainLoopUntil([this] { return log_->size() == 3; }, 5));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(80));
  EXPECT_EQ(*log_, (std::vector<std::string>{"now", "early", "late"}));
}

TEST_F(MainQueueTest, DelaysThatAreNotPositiveMeanNow) {
  for (double delay : {0.0, -3.0, std::nan("")}) {
    SCOPED_TRACE(delay);
    log_->clear();
    mainQueue().after(delay, record("ran"));
    runMainQueueUntilIdle();
    EXPECT_EQ(log_->size(), 1u);
  }
}

TEST_F(MainQueueTest, RunLoopTimesOutWhenTheConditionNeverHolds) {
  mainQueue().after(3600, record("never"));
  EXPECT_FALSE(runMainLoopUntil([] { return false; }, 0.03));
  EXPECT_TRUE(log_->empty());
}

TEST_F(MainQueueTest, RunLoopNoticesAConditionSetByAnotherThread) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto checks = std::make_shared<std::atomic<int>>(0);
  // Set once the loop has looked at the condition and found it false, so it is waiting.
  std::thread setter([flag, checks] {
    while (checks->load() == 0) std::this_thread::yield();
    *flag = true;
  });
  EXPECT_TRUE(runMainLoopUntil(
      [flag, checks] {
        ++*checks;
        return flag->load();
      },
      5));
  setter.join();
}

TEST_F(MainQueueTest, EmptyBlocksAndConditionsAreRefused) {
  std::vector<std::string> lines;
  auto previous = ns::log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  mainQueue().async(Block());
  mainQueue().after(0, Block());
  runMainQueueUntilIdle();
  EXPECT_FALSE(runMainLoopUntil(std::function<bool()>(), 1));
  ns::log::setSink(previous);
  EXPECT_EQ(lines.size(), 3u);
}

TEST_F(MainQueueTest, MainThreadIsTheDriver) {
  auto seen = std::make_shared<std::vector<bool>>();
  // A thread of its own drives the queue; while it does, it is the main thread and the
  // thread that started it is not.
  std::thread driver([seen] {
    mainQueue().async([seen] { seen->push_back(isMainThread()); });
    runMainQueueUntilIdle();
  });
  driver.join();
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_TRUE((*seen)[0]);

  mainQueue().async([seen] { seen->push_back(isMainThread()); });
  runMainQueueUntilIdle();
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_TRUE((*seen)[1]);

  bool otherThread = true;
  std::thread([&] { otherThread = isMainThread(); }).join();
  EXPECT_FALSE(otherThread);
}

TEST_F(MainQueueTest, ASecondThreadCannotDriveAtTheSameTime) {
  auto started = std::make_shared<Semaphore>(0);
  auto release = std::make_shared<Semaphore>(0);
  mainQueue().async([started, release] {
    started->signal();
    release->wait(5);
  });
  std::thread driver([] { runMainQueueUntilIdle(); });
  ASSERT_TRUE(started->wait(5));

  std::vector<std::string> lines;
  auto previous = ns::log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  mainQueue().async(record("queued"));
  runMainQueueUntilIdle();
  const bool mainHere = isMainThread();
  ns::log::setSink(previous);

  release->signal();
  driver.join();
  EXPECT_FALSE(mainHere);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("another thread"), std::string::npos);
  // The refused call ran nothing; the driving thread ran the block before it returned.
  EXPECT_EQ(*log_, (std::vector<std::string>{"queued"}));
}

}  // namespace
}  // namespace dispatch
