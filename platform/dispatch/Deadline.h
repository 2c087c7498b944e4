// Turning a delay in seconds into a point in time, for the queues and semaphores.
#pragma once

#include "platform/dispatch/Clock.h"

namespace dispatch::detail {

// `seconds` from now on the process's clock (virtual when the process runs on virtual time):
// when a delayed block is due. Negative and NaN delays give now; huge ones are capped at about
// a century so the arithmetic cannot overflow.
Clock::time_point deadlineAfter(double seconds);

// `seconds` from now on the real steady clock: how long to wait for another thread or process.
Clock::time_point realDeadlineAfter(double seconds);

// The due times of the delayed blocks of each queue, for dispatch::nextTimerDue().
std::optional<Clock::time_point> mainQueueNextDue();
std::optional<Clock::time_point> globalQueueNextDue();

}  // namespace dispatch::detail
