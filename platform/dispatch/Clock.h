// The clock that the queues' delayed blocks and every product timer read. A process runs on the
// real steady clock unless it switches to virtual time, which tests and the driver's scripted
// runs do: then time stands still until someone advances it, so a one-second alert or a
// `wait 1.2` costs nothing and never races the machine's load.
//
// Timeouts that bound a wait for another thread or process (runMainLoopUntil's limit, a
// semaphore's wait) stay on real time: they guard against hangs, they do not order events.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace dispatch {

using Clock = std::chrono::steady_clock;

// Now, on the process's clock. Safe from any thread.
Clock::time_point now();

// Switches the process to virtual time, starting at the real time of the call. Idempotent. A
// process whose environment sets VEXLO_VIRTUAL_CLOCK=1 starts on it.
void useVirtualClock();
// Back to the real clock (tests end their virtual time with it). Delayed blocks keep their due
// times on the steady clock.
void useRealClock();
bool clockIsVirtual();

// Virtual time for as long as it lives, then the clock the process had before: a test's scope.
class VirtualTime {
 public:
  VirtualTime() : wasVirtual_(clockIsVirtual()) { useVirtualClock(); }
  ~VirtualTime() {
    if (!wasVirtual_) useRealClock();
  }
  VirtualTime(const VirtualTime&) = delete;
  VirtualTime& operator=(const VirtualTime&) = delete;

 private:
  bool wasVirtual_;
};

// Virtual time only (a logged error and nothing else on the real clock): moves the clock
// forward by `seconds` and wakes the queues, so the delayed blocks due by then become ready.
void advanceClock(double seconds);

// Lets time pass for the caller: a real sleep, or on virtual time an advance of the clock
// (with a real yield of at most a millisecond, so the thread that holds what the caller waits
// for gets to run).
void sleepFor(double seconds);

// The due time of the earliest delayed block of the main and global queues, if any.
std::optional<Clock::time_point> nextTimerDue();

namespace detail {
// A queue's way to be woken when virtual time moves. Registered once per queue, for the life
// of the process.
void onClockAdvanced(std::function<void()> wake);
}  // namespace detail

}  // namespace dispatch
