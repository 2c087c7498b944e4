#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace ns::log {

namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
Sink& currentSink() {  // guarded by sinkMutex()
  static Sink sink;
  return sink;
}
}  // namespace

void writeLine(std::string_view line) {
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(line);
    return;
  }
  std::string whole(line);
  whole += '\n';
  fwrite(whole.data(), 1, whole.size(), stderr);
}

std::string commonLine(Level level, std::string_view function, int line, std::string_view message) {
  const char* word = level == Level::Information ? "Information"
                     : level == Level::Error     ? "Error"
                                                 : "Warning";
  std::string out = "com.kelbrin.Vexlo: ";
  out += word;
  out += " => ";
  out += function;
  out += ", [Line ";
  out += std::to_string(line);
  out += "], ";
  out += message;
  return out;
}

Sink setSink(Sink sink) {
  std::lock_guard lock(sinkMutex());
  Sink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace ns::log
