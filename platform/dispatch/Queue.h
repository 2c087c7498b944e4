// The dispatch queues the product uses: the main queue, a serial queue whose blocks run on the
// thread that drives it (see MainLoop.h), and the default-priority global concurrent queue, a
// small pool of worker threads.
//
// Both queues live as long as the process and may be used from any thread. A block must not
// throw: an escaping exception ends the process, as it would on the phone. An empty block is
// refused with a logged error.
#pragma once

#include <cstddef>
#include <functional>

namespace dispatch {

using Block = std::function<void()>;

class Queue {
 public:
  virtual ~Queue() = default;
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  // Runs the block as soon as the queue gets to it, after the blocks enqueued before it.
  virtual void async(Block block) = 0;
  // Runs the block not before `seconds` from now. Negative or NaN delays count as zero.
  virtual void after(double seconds, Block block) = 0;

 protected:
  Queue() = default;
};

// Serial: one block at a time, in the order they became ready.
Queue& mainQueue();
// Concurrent: blocks start in FIFO order on 2 to 4 worker threads, created when work arrives.
Queue& globalQueue();

// Blocks of the global queue that are ready or running (delayed ones not yet due do not count):
// lets a driver wait until the background work it started is done.
size_t globalQueueOutstandingBlocks();

}  // namespace dispatch
