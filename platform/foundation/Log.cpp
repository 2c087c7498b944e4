/*
 * Sends each log line either to an installed sink or to standard error, and builds located lines
 * with an installed format or the default one. The sink and its mutex are function-local statics,
 * and the format is an atomic pointer that can be swapped without the mutex.
 */
#include "platform/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace ns::log {

namespace {
// Built on first use, so logging from other static initialisers finds it ready.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
Sink& currentSink() {  // guarded by sinkMutex()
  static Sink sink;
  return sink;
}

std::string defaultLine(Level level, std::string_view function, int line,
                        std::string_view message) {
  std::string out = levelName(level);
  out += ": ";
  out += function;
  out += " [Line ";
  out += std::to_string(line);
  out += "] ";
  out += message;
  return out;
}

// Constant-initialised, so a format installed by an earlier static initialiser is never reset.
constinit std::atomic<LineFormat> installedFormat{nullptr};
}  // namespace

const char* levelName(Level level) {
  switch (level) {
    case Level::Information:
      return "Information";
    case Level::Error:
      return "Error";
    case Level::Warning:
      return "Warning";
  }
  // Reached only for a value outside the enumeration.
  return "Information";
}

void writeLine(std::string_view line) {
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    // The sink runs with the mutex held, so lines arrive one at a time; a sink must not call
    // writeLine or setSink itself.
    currentSink()(line);
    return;
  }
  std::string whole(line);
  whole += '\n';
  // Line and line feed go out in one fwrite, so they are not split apart.
  fwrite(whole.data(), 1, whole.size(), stderr);
}

// Returns the previous format so that a caller can put it back.
LineFormat setLineFormat(LineFormat format) { return installedFormat.exchange(format); }

std::string locatedLine(Level level, std::string_view function, int line,
                        std::string_view message) {
  LineFormat format = installedFormat.load();
  return format ? format(level, function, line, message)
                : defaultLine(level, function, line, message);
}

Sink setSink(Sink sink) {
  std::lock_guard lock(sinkMutex());
  Sink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace ns::log
