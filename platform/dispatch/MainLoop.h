// Driving the main queue. Whatever thread calls these functions is the main thread while it
// does; nested calls from inside a block are allowed. While one thread drives the main queue,
// a call from another thread is refused with a logged error.
#pragma once

#include <functional>

namespace dispatch {

// Runs every block that is ready now, including blocks they enqueue that are ready by then,
// and returns when none is left. Delayed blocks not yet due stay queued.
void runMainQueueUntilIdle();

// Runs blocks as they become ready, delayed ones included, until `done()` returns true or
// `timeoutSeconds` pass. `done` is checked before waiting and after every block. Returns
// whether `done()` became true.
bool runMainLoopUntil(const std::function<bool()>& done, double timeoutSeconds);

// Runs the main queue until it is idle and the global queue has nothing ready or running, so
// the background work the main queue started, and what that work handed back, is done. False
// when that does not happen within `timeoutSeconds` of real time.
bool runUntilSettled(double timeoutSeconds = 30);

// Lets `seconds` pass on the process's clock while the main queue runs: the delayed blocks due
// in between run in order, each once the work before it has settled. On virtual time the clock
// jumps from one due block to the next, so nothing sleeps; on the real clock the loop runs for
// that long. False when the work does not settle (see runUntilSettled).
bool runMainLoopFor(double seconds);

// True on the thread now driving the main queue; while nobody drives it, on the first thread
// that ever did; before anyone has, on the process's initial thread.
bool isMainThread();

}  // namespace dispatch
