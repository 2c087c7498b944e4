// Writes a call history of N calls into a device folder's CallHistory store, as a phone that has
// kept every call for years would hold: a few dozen numbers called again and again, a call every
// few minutes, a third of them missed.
//
//   bench_call_history DEVICE N
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/device/Process.h"
#include "platform/phone/CallHistoryWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_call_history DEVICE N\n");
    return 2;
  }
  const int64_t count = std::strtoll(argv[2], nullptr, 10);
  ns::Error failure;
  device::ProcessOptions options;
  options.bundleIdentifier = device::kPhone;
  if (!device::Process::start(argv[1], options, &failure)) {
    std::fprintf(stderr, "%s\n", failure.description().c_str());
    return 1;
  }
  std::string error;
  auto writer = phone::CallHistoryWriter::create(phone::kCallHistoryStorePath, &error);
  if (!writer || !writer->begin()) {
    std::fprintf(stderr, "cannot write the call history: %s\n", error.c_str());
    return 1;
  }
  const double newest = 1796687220;  // 2026-12-07
  for (int64_t i = 0; i < count; ++i) {
    phone::CallRecord call;
    call.address = "+1555" + std::to_string(3100200 + (i * 7919) % 40);
    call.date = ns::Date{newest - 240.0 * static_cast<double>(i)};
    call.originated = i % 3 == 1;
    call.answered = i % 3 != 2;
    call.duration = call.answered ? static_cast<double>(i % 600) : 0;
    if (!writer->addCall(call)) {
      std::fprintf(stderr, "cannot add call %lld\n", static_cast<long long>(i));
      return 1;
    }
  }
  if (!writer->commit()) return 1;
  return 0;
}
