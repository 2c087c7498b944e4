// The process's peak resident set, for the benchmarks' memory counters.
#pragma once

#include <sys/resource.h>

inline long peakResidentKB() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
