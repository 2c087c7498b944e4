#include "platform/dispatch/Deadline.h"

#include <cmath>

namespace dispatch::detail {

Clock::time_point deadlineAfter(double seconds) {
  constexpr double kLongest = 100.0 * 365 * 24 * 3600;
  const auto now = Clock::now();
  if (!(seconds > 0)) return now;  // also catches NaN
  const double capped = std::fmin(seconds, kLongest);
  return now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(capped));
}

}  // namespace dispatch::detail
