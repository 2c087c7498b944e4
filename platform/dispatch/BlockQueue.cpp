/*
 * Ready blocks run in FIFO order. Delayed blocks wait in a min-heap keyed by due time and sequence
 * until promoteDue moves them.
 */
#include "platform/dispatch/BlockQueue.h"

#include <utility>

namespace dispatch::detail {

void BlockQueue::pushDelayed(Clock::time_point due, Block block) {
  // The growing sequence breaks ties, so blocks with the same due time keep their enqueue order.
  delayed_.push(Delayed{due, nextSequence_++, std::move(block)});
}

void BlockQueue::promoteDue(Clock::time_point now) {
  while (!delayed_.empty() && delayed_.top().due <= now) {
    // The heap's top is const; the mutable block can still be moved out before pop discards the
    // husk.
    ready_.push_back(std::move(delayed_.top().block));
    delayed_.pop();
  }
}

Block BlockQueue::popReady() {
  Block block = std::move(ready_.front());
  ready_.pop_front();
  return block;
}

std::optional<Clock::time_point> BlockQueue::nextDue() const {
  if (delayed_.empty()) return std::nullopt;
  return delayed_.top().due;
}

}  // namespace dispatch::detail
