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

// True on the thread now driving the main queue; while nobody drives it, on the first thread
// that ever did; before anyone has, on the process's initial thread.
bool isMainThread();

}  // namespace dispatch
