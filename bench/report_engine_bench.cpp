// Records per second of the Text and CSV writers, with realistic records (a name, a 60-character
// text and a date a few seconds after the previous one), and the memory the generation adds.
//
//   report_engine_bench [--benchmark_filter=...]
//
// Counters: "records/s" and "peak_added_MB" (the growth of the process's peak resident set during
// the run, which includes the records only once they were built before it) against "file_MB".
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>

#include "bench/PeakMemory.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/Log.h"

namespace {

ns::Array makeRecords(int64_t count) {
  const std::string names[] = {"Ann Example", "Bob Sample", "+15551234567", "carol@example.com"};
  const std::string text = "See you at six near the station, bring the tickets, please!!";  // 60
  ns::Array records;
  records.reserve(static_cast<size_t>(count));
  double seconds = 1796687220;
  for (int64_t i = 0; i < count; ++i) {
    seconds += 7;
    records.push_back(
        ns::Dictionary{{"Name", names[i % 4]}, {"Text", text}, {"Date", ns::Date{seconds}}});
  }
  return records;
}

void generate(benchmark::State& state, FileFormat format) {
  device::TemporaryDevice device;
  auto previous = ns::log::setSink([](std::string_view) {});
  const int64_t count = state.range(0);
  const ReportRequest request = VXMessagesReportRequest(format, makeRecords(count), "Bench");
  const long before = peakResidentKB();
  std::string path;
  for (auto _ : state) {
    VXReportsGenerator::sharedInstance().generateReport(
        request, [&](const std::string& p) { path = p; }, nullptr);
  }
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(count * state.iterations()),
                                                   benchmark::Counter::kIsRate);
  state.counters["peak_added_MB"] = (peakResidentKB() - before) / 1024.0;
  state.counters["peak_total_MB"] = peakResidentKB() / 1024.0;
  state.counters["file_MB"] = std::filesystem::file_size(device.host(path)) / 1048576.0;
  ns::log::setSink(previous);
}

void BM_TextReport(benchmark::State& state) { generate(state, FileFormat::Text); }
void BM_CSVReport(benchmark::State& state) { generate(state, FileFormat::CSV); }

BENCHMARK(BM_TextReport)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSVReport)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
