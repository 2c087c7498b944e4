// Wrapping a message that is one unbreakable run of letters (a pasted key, a URL gone wild) in a
// PDF report cell: the time must grow in step with the run's length.
//
//   long_word_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <string>

#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/UIFont.h"

namespace {

void BM_UnbreakableRun(benchmark::State& state) {
  std::string text;
  const auto length = static_cast<size_t>(state.range(0));
  for (size_t i = 0; text.size() < length; ++i) text += static_cast<char>('a' + i % 26);
  const graphics::UIFont font = graphics::UIFont::fontWithName("Verdana", 14);
  size_t lines = 0;
  for (auto _ : state) {
    graphics::TextLayout layout(text, font, 250, graphics::NSLineBreakMode::ByWordWrapping);
    lines = layout.lines().size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["chars/s"] = benchmark::Counter(static_cast<double>(length),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UnbreakableRun)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
