// Waiting for the work to settle and letting time pass: the two ways a driver or a test moves a
// process forward without sleeping to order events.
#include <algorithm>
#include <chrono>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/dispatch/Queue.h"

namespace dispatch {
namespace {

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

bool backgroundIdle() { return globalQueueOutstandingBlocks() == 0; }

}  // namespace

bool runUntilSettled(double timeoutSeconds) {
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(timeoutSeconds));
  for (;;) {
    runMainQueueUntilIdle();
    if (backgroundIdle()) {
      // Work that finished may have handed its result to the main queue.
      runMainQueueUntilIdle();
      if (backgroundIdle()) return true;
    }
    const double left = secondsBetween(Clock::now(), deadline);
    if (left <= 0) return false;
    runMainLoopUntil(backgroundIdle, std::min(left, 0.05));
  }
}

bool runMainLoopFor(double seconds) {
  const auto until = now() + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(std::max(seconds, 0.0)));
  if (!runUntilSettled()) return false;
  if (!clockIsVirtual()) {
    const double left = secondsBetween(now(), until);
    if (left > 0) runMainLoopUntil([] { return false; }, left);
    return runUntilSettled();
  }
  // Each step moves the clock, so a block that keeps re-arming itself cannot hold the loop.
  for (;;) {
    const auto current = now();
    const auto due = nextTimerDue();
    const auto step = due && *due < until ? std::max(*due, current) : until;
    if (step > current) advanceClock(secondsBetween(current, step));
    if (!runUntilSettled()) return false;
    if (step >= until) return true;
  }
}

}  // namespace dispatch
