/*
 * Tests the semaphore's timed and untimed waits, signalling across threads and the refusal of a
 * negative start value, capturing log lines through a temporary sink.
 */
#include "platform/dispatch/Semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"

namespace dispatch {
namespace {

TEST(SemaphoreTest, TimedWaitTakesAvailableUnitsAndOtherwiseTimesOut) {
  struct Case {
    long initial;
    double timeout;
    std::vector<bool> results;  // of successive timed waits
  };
  // Each case lists the results of successive waits. Starting at 2 with timeout 0, the first two
  // waits take a unit each and the third finds zero and fails at once. A negative or NaN timeout
  // still takes a unit that is available.
  const Case cases[] = {
      {0, 0.02, {false}},       {1, 0.02, {true, false}},         {2, 0.0, {true, true, false}},
      {1, -1.0, {true, false}}, {1, std::nan(""), {true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("initial " + std::to_string(c.initial) + ", timeout " + std::to_string(c.timeout));
    Semaphore semaphore(c.initial);
    std::vector<bool> results;
    for (size_t i = 0; i < c.results.size(); ++i) results.push_back(semaphore.wait(c.timeout));
    EXPECT_EQ(results, c.results);
  }
}

TEST(SemaphoreTest, TimedOutWaitDoesNotReturnEarly) {
  Semaphore semaphore(0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(semaphore.wait(0.05));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(SemaphoreTest, SignalFromAnotherThreadWakesAWaiter) {
  Semaphore request(0), answer(0);
  std::thread responder([&] {
    request.wait();
    answer.signal();
  });
  // The responder answers only after taking the request, so a true result proves that a signal
  // from the other thread woke the waiter.
  request.signal();
  EXPECT_TRUE(answer.wait(5));
  responder.join();
}

TEST(SemaphoreTest, NegativeStartIsRefusedAndTakenAsZero) {
  std::vector<std::string> lines;
  auto previous = ns::log::setSink([&](std::string_view line) { lines.emplace_back(line); });
  Semaphore semaphore(-2);
  ns::log::setSink(previous);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("below zero"), std::string::npos);
  semaphore.signal();
  EXPECT_TRUE(semaphore.wait(0));
}

}  // namespace
}  // namespace dispatch
