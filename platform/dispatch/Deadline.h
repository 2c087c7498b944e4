// Turning a delay in seconds into a point on the steady clock, for the queues and semaphores.
#pragma once

#include <chrono>

namespace dispatch::detail {

using Clock = std::chrono::steady_clock;

// `seconds` from now. Negative and NaN delays give now; huge ones are capped at about a
// century so the arithmetic cannot overflow.
Clock::time_point deadlineAfter(double seconds);

}  // namespace dispatch::detail
