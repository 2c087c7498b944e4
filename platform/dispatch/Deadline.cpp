/*
 * Turns delays into time points on the process clock or the real steady clock. It also merges the
 * two queues' earliest due times for nextTimerDue.
 */
#include "platform/dispatch/Deadline.h"

#include <algorithm>
#include <cmath>

namespace dispatch {
namespace {

Clock::time_point after(Clock::time_point start, double seconds) {
  constexpr double kLongest = 100.0 * 365 * 24 * 3600;
  // A zero, negative or NaN delay gives the start itself; delays are capped at about a century.
  if (!(seconds > 0)) return start;  // also catches NaN
  const double capped = std::fmin(seconds, kLongest);
  return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(capped));
}

}  // namespace

namespace detail {

Clock::time_point deadlineAfter(double seconds) { return after(dispatch::now(), seconds); }

Clock::time_point realDeadlineAfter(double seconds) { return after(Clock::now(), seconds); }

}  // namespace detail

std::optional<Clock::time_point> nextTimerDue() {
  auto main = detail::mainQueueNextDue();
  auto global = detail::globalQueueNextDue();
  if (main && global) return std::min(*main, *global);
  // With one queue empty, the other's time (or nothing) is returned.
  return main ? main : global;
}

}  // namespace dispatch
