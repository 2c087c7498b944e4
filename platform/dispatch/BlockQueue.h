// The blocks of one queue: a FIFO of ready blocks and the delayed blocks ordered by due time.
// Not thread-safe: its owner guards it with its own mutex.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <queue>
#include <vector>

#include "platform/dispatch/Deadline.h"
#include "platform/dispatch/Queue.h"

namespace dispatch::detail {

class BlockQueue {
 public:
  void pushReady(Block block) { ready_.push_back(std::move(block)); }
  void pushDelayed(Clock::time_point due, Block block);

  // Moves the delayed blocks due by `now` to the end of the ready FIFO, earliest first (ties
  // in the order they were enqueued).
  void promoteDue(Clock::time_point now);

  bool hasReady() const { return !ready_.empty(); }
  size_t readyCount() const { return ready_.size(); }
  Block popReady();
  // The due time of the earliest delayed block, if any.
  std::optional<Clock::time_point> nextDue() const;

 private:
  struct Delayed {
    Clock::time_point due;
    uint64_t sequence;
    // mutable so the block can be moved out of the heap's top before pop().
    mutable Block block;
    bool operator>(const Delayed& other) const {
      return due != other.due ? due > other.due : sequence > other.sequence;
    }
  };
  std::deque<Block> ready_;
  std::priority_queue<Delayed, std::vector<Delayed>, std::greater<Delayed>> delayed_;
  uint64_t nextSequence_ = 0;
};

}  // namespace dispatch::detail
