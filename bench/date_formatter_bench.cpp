// Cost of formatting through the shared date formatter: one ICU format is about 1.7 us, and the
// locking and caching around it should add little to that.
#include <benchmark/benchmark.h>

#include "platform/foundation/DateFormatter.h"

namespace {

const ns::Date kDate{1796687220.0};  // 7 December 2026, 23:47 UTC

ns::DateFormatter& reportFormatter() {
  static ns::DateFormatter* formatter = [] {
    auto* f = new ns::DateFormatter;
    f->setLocaleIdentifier("en_US");
    f->setTimeZoneName("America/New_York");
    f->setDateFormat("EEE, MM-dd-YYYY hh:mm aa");
    return f;
  }();
  return *formatter;
}

// The report writers' case: one pattern, many dates. With several threads this also shows what
// the lock costs when they contend.
void BM_FormatWithPattern(benchmark::State& state) {
  ns::DateFormatter& formatter = reportFormatter();
  for (auto _ : state) benchmark::DoNotOptimize(formatter.stringFromDate(kDate));
}
BENCHMARK(BM_FormatWithPattern)->Threads(1)->Threads(4)->UseRealTime();

// Setting the same pattern again before each format must not rebuild the ICU formatter.
void BM_SetSamePatternThenFormat(benchmark::State& state) {
  ns::DateFormatter formatter;
  formatter.setTimeZoneName("UTC");
  for (auto _ : state) {
    formatter.setDateFormat("EEE, MM-dd-YYYY hh:mm aa");
    benchmark::DoNotOptimize(formatter.stringFromDate(kDate));
  }
}
BENCHMARK(BM_SetSamePatternThenFormat);

// The report screen's case: relative medium date with short time.
void BM_FormatRelativeStyles(benchmark::State& state) {
  ns::DateFormatter formatter;
  formatter.setTimeZoneName("UTC");
  formatter.setDateStyle(ns::DateFormatter::Style::Medium);
  formatter.setTimeStyle(ns::DateFormatter::Style::Short);
  formatter.setDoesRelativeDateFormatting(true);
  const ns::Date now = ns::Date::now();
  for (auto _ : state) benchmark::DoNotOptimize(formatter.stringFromDate(now));
}
BENCHMARK(BM_FormatRelativeStyles);

// Switching between pattern and styles on every format: the price of a rebuild.
void BM_AlternatePatternAndStyles(benchmark::State& state) {
  ns::DateFormatter formatter;
  formatter.setTimeZoneName("UTC");
  bool pattern = false;
  for (auto _ : state) {
    if ((pattern = !pattern)) {
      formatter.setDateFormat("EEE, MM-dd-YYYY hh:mm aa");
    } else {
      formatter.setDateStyle(ns::DateFormatter::Style::Medium);
    }
    benchmark::DoNotOptimize(formatter.stringFromDate(kDate));
  }
}
BENCHMARK(BM_AlternatePatternAndStyles);

}  // namespace

BENCHMARK_MAIN();
