// PDF report speed and memory.
//
//   pdf_bench [--benchmark_filter=...]
//
// BM_PDFTextRecords: text-only records into a PDF report ("records/s"), with varied message texts
// of 3 to 40 words so that wrapping and shaping are real work, four senders and a date every few
// seconds. BM_PDFConversationWithPhotos: 20,000 messages of which 1,000 are 4032 by 3024 JPEG
// attachments laid out as a phone camera writes them: an APP1 EXIF segment whose IFD1 carries a
// 160 by 120 JPEG preview of the picture (orientation 1), then the picture at quality 0.9. The
// photos are 25 distinct camera-sized pictures reached through 1,000 hard links,
// so every attachment path is decoded on its own, as in a real conversation, while setting up
// takes seconds rather than minutes. Counters: "peak_added_MB" (growth of the peak resident set
// during the run), "pages" and "file_MB".
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <random>

#include "bench/PeakMemory.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/JPEGExif.h"
#include "platform/graphics/PDFDocument.h"
#include "platform/graphics/UIImage.h"

namespace {

namespace fs = std::filesystem;

const char* const kWords[] = {
    "see",     "you",        "at",       "six",      "near",      "the",   "station", "bring",
    "tickets", "please",     "tomorrow", "maybe",    "dinner",    "was",   "great",   "thanks",
    "for",     "everything", "running",  "late",     "sorry",     "call",  "me",      "when",
    "you're",  "free",       "weekend",  "plans",    "photos",    "from",  "holiday", "lovely",
    "meeting", "moved",      "to",       "Thursday", "afternoon", "don't", "forget",  "umbrella"};

std::string messageText(std::mt19937& random) {
  std::uniform_int_distribution<int> length(3, 40), word(0, std::size(kWords) - 1);
  int n = length(random);
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i) text += ' ';
    text += kWords[word(random)];
  }
  return text;
}

ns::Array makeRecords(int64_t count, const std::vector<std::string>& attachments) {
  const std::string names[] = {"Ann Example", "Bob Sample", "+15551234567", "carol@example.com"};
  std::mt19937 random(7);
  ns::Array records;
  records.reserve(static_cast<size_t>(count));
  double seconds = 1796687220;
  const size_t every = attachments.empty() ? 0 : static_cast<size_t>(count) / attachments.size();
  for (int64_t i = 0; i < count; ++i) {
    seconds += 7;
    size_t index = static_cast<size_t>(i);
    ns::Value text = every && index % every == 0 && index / every < attachments.size()
                         ? ns::Value(attachments[index / every])
                         : ns::Value(messageText(random));
    records.push_back(
        ns::Dictionary{{"Name", names[i % 4]}, {"Text", text}, {"Date", ns::Date{seconds}}});
  }
  return records;
}

void run(benchmark::State& state, int64_t count, const std::vector<std::string>& attachments) {
  const ReportRequest request =
      VXMessagesReportRequest(FileFormat::PDF, makeRecords(count, attachments), "Bench");
  auto previous = ns::log::setSink([](std::string_view) {});
  const long before = peakResidentKB();
  std::string path;
  for (auto _ : state) {
    VXReportsGenerator::sharedInstance().generateReport(
        request, [&](const std::string& p) { path = p; }, nullptr);
  }
  ns::log::setSink(previous);
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(count * state.iterations()),
                                                   benchmark::Counter::kIsRate);
  state.counters["peak_added_MB"] = static_cast<double>(peakResidentKB() - before) / 1024.0;
  if (auto attributes = ns::FileManager::defaultManager().attributesOfItem(path)) {
    state.counters["file_MB"] = static_cast<double>(attributes->size) / (1024.0 * 1024.0);
  }
  if (auto document = graphics::PDFDocument::open(path))
    state.counters["pages"] = document->pageCount();
}

void BM_PDFTextRecords(benchmark::State& state) {
  device::TemporaryDevice device;
  run(state, state.range(0), {});
}
BENCHMARK(BM_PDFTextRecords)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

// A camera-like picture: smooth light with fine grain, so it compresses like a photo.
std::string cameraJPEG(int seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> grain(-10, 10);
  auto image = graphics::UIImage::imageWithPixels(4032, 3024, 1, [&](int x, int y) {
    auto clamp = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    int base = (x * 7 + y * 3 + seed * 40) / 64;
    return graphics::RGBA{clamp(base % 200 + grain(random)),
                          clamp((x / 16 + seed * 9) % 220 + grain(random)),
                          clamp((y / 12) % 230 + grain(random)), 255};
  });
  auto preview = image->scaledToSize(160, 120);
  return graphics::jpegWithExifThumbnail(graphics::UIImageJPEGRepresentation(*image, 0.9)->bytes,
                                         graphics::UIImageJPEGRepresentation(*preview, 0.9)->bytes);
}

void BM_PDFConversationWithPhotos(benchmark::State& state) {
  device::TemporaryDevice device;
  const std::string folder = "/var/mobile/Library/SMS/Attachments/bench";
  auto& files = ns::FileManager::defaultManager();
  files.createDirectory(folder);
  std::vector<std::string> attachments;
  const int distinct = 25, photos = 1000;
  for (int i = 0; i < distinct; ++i) {
    files.writeAtomically(folder + "/source" + std::to_string(i) + ".jpg", cameraJPEG(i));
  }
  for (int i = 0; i < photos; ++i) {
    std::string path = folder + "/IMG_" + std::to_string(1000 + i) + ".JPG";
    fs::create_hard_link(files.hostPath(folder + "/source" + std::to_string(i % distinct) + ".jpg"),
                         files.hostPath(path));
    attachments.push_back(path);
  }
  run(state, 20000, attachments);
}
BENCHMARK(BM_PDFConversationWithPhotos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
