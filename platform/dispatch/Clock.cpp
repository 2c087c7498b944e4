/*
 * Holds one process-wide clock state: a flag for virtual time, the virtual now as steady-clock
 * ticks, and the wakers that queues register. now() reads the flag and then either the steady
 * clock or the stored ticks. advanceClock and useRealClock change the state and then call every
 * waker, so queues waiting on delayed blocks look again.
 */
#include "platform/dispatch/Clock.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"

namespace dispatch {
namespace {

struct ClockState {
  std::atomic<bool> isVirtual{false};
  // The virtual now, in steady-clock ticks; only ever grows.
  std::atomic<Clock::rep> virtualNow{0};
  std::mutex wakersLock;
  std::vector<std::function<void()>> wakers;  // guarded by wakersLock
};

ClockState& state() {
  // The lambda runs once, on the first call from any thread, so the environment is read a single
  // time.
  static ClockState* s = [] {
    auto* fresh = new ClockState;  // never destroyed: queues read it during exit
    const char* flag = std::getenv("VEXLO_VIRTUAL_CLOCK");
    if (flag && std::strcmp(flag, "1") == 0) {
      // The ticks are set before the flag, so no reader sees virtual time with a zero now.
      fresh->virtualNow = Clock::now().time_since_epoch().count();
      fresh->isVirtual = true;
    }
    return fresh;
  }();
  return *s;
}

Clock::duration durationOf(double seconds) {
  constexpr double kLongest = 100.0 * 365 * 24 * 3600;
  // Negative, zero and NaN delays give zero; the cap keeps the double-to-ticks cast from
  // overflowing.
  if (!(seconds > 0)) return Clock::duration::zero();  // also catches NaN
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(std::fmin(seconds, kLongest)));
}

void wakeQueues() {
  std::vector<std::function<void()>> wakers;
  {
    std::lock_guard lock(state().wakersLock);
    // Copying the list and calling the wakers after unlocking lets a waker take its own queue's
    // mutex, or register another waker, without deadlock.
    wakers = state().wakers;
  }
  for (const auto& wake : wakers) wake();
}

}  // namespace

Clock::time_point now() {
  ClockState& s = state();
  if (!s.isVirtual.load(std::memory_order_acquire)) return Clock::now();
  return Clock::time_point(Clock::duration(s.virtualNow.load(std::memory_order_acquire)));
}

void useVirtualClock() {
  ClockState& s = state();
  // Already virtual: the current virtual time is kept, not reset to real now.
  if (s.isVirtual.load()) return;
  // The release store of the ticks before the flag pairs with the acquire loads in now().
  s.virtualNow.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
  s.isVirtual.store(true, std::memory_order_release);
}

void useRealClock() {
  state().isVirtual.store(false, std::memory_order_release);
  // Workers that wait without a deadline on virtual time must be woken to recompute their
  // deadlines against the real clock.
  wakeQueues();
}

bool clockIsVirtual() { return state().isVirtual.load(std::memory_order_acquire); }

void advanceClock(double seconds) {
  ClockState& s = state();
  if (!s.isVirtual.load()) {
    NSLogError("The clock is real; only virtual time can be advanced.");
    return;
  }
  s.virtualNow.fetch_add(durationOf(seconds).count(), std::memory_order_acq_rel);
  wakeQueues();
}

void sleepFor(double seconds) {
  if (!clockIsVirtual()) {
    std::this_thread::sleep_for(durationOf(seconds));
    return;
  }
  advanceClock(seconds);
  // Sleeps min(seconds, 1 ms) for real, so 30 seconds of virtual time costs at most a millisecond.
  std::this_thread::sleep_for(
      std::min(durationOf(seconds), Clock::duration(std::chrono::milliseconds(1))));
}

namespace detail {
void onClockAdvanced(std::function<void()> wake) {
  std::lock_guard lock(state().wakersLock);
  state().wakers.push_back(std::move(wake));
}
}  // namespace detail

}  // namespace dispatch
