// libFuzzer target for the attributedBody reader. Built only by clang:
//
//   CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
//   cmake --build build/fuzz --target attributed_body_fuzz
//   mkdir -p build/fuzz/corpus
//   ATTRIBUTED_BODY_FUZZ_SEEDS=build/fuzz/corpus build/fuzz/platform/chatkit/attributed_body_fuzz \
//       build/fuzz/corpus -max_total_time=300 -max_len=4096 -timeout=5
//
// ATTRIBUTED_BODY_FUZZ_SEEDS names a folder that receives well-formed archives to start from. The
// target runs under AddressSanitizer and UndefinedBehaviorSanitizer and aborts when a decoded text
// is not valid UTF-8, or when an input costs the reader more steps than its budget per byte (the
// work must stay linear in the input, whatever it holds); -timeout stops anything slower still.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/chatkit/AttributedBody.h"
#include "platform/chatkit/AttributedBodyTestSupport.h"

namespace {

void writeSeeds(const std::string& folder) {
  const std::string texts[] = {"", "ok", "Caf\u00e9 \U0001F600", std::string(200, 'a')};
  int n = 0;
  for (const auto& text : texts) {
    for (const bool bigEndian : {false, true}) {
      const auto blob = chatkit_test::archivedAttributedBody(
          text, (n / 2) % 2 ? "NSMutableString" : "NSString", bigEndian);
      std::ofstream(folder + "/seed" + std::to_string(n++), std::ios::binary)
          .write(reinterpret_cast<const char*>(blob.data()), static_cast<long>(blob.size()));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("ATTRIBUTED_BODY_FUZZ_SEEDS")) writeSeeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto reading = ck::readAttributedBody(data, size);
  if (reading.text && !chatkit_test::isStrictUtf8(*reading.text)) std::abort();
  if (reading.steps > ck::kAttributedBodyFreeSteps + ck::kAttributedBodyStepsPerByte * size) {
    std::abort();
  }
  return 0;
}
