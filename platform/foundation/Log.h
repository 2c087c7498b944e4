// Logging on the process's standard error.
//
//   NSLogError("Unable to open %@. Error: '%@'", path, error);
//     -> a located line: the level, the function and the source line, then the message
//   ns::log::plain("objc: class %@ is already registered", name);   the text as it is
//
// How a located line looks is up to the process: the default is "Error: <function> [Line <n>]
// <message>", and a product loaded into the process may install its own format. Messages use the
// "%@" formatting of Format.h. Lines are written whole, one per call, safe from any thread. Tests
// may install a sink that receives each line instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/Format.h"

namespace ns::log {

enum class Level { Information, Error, Warning };

// "Information", "Error" or "Warning".
const char* levelName(Level level);

// Writes one line (a line feed is added) to the sink, or to standard error without one.
void writeLine(std::string_view line);

// Replaces the destination of every line; an empty function restores standard error.
// Returns the previous sink.
using Sink = std::function<void(std::string_view line)>;
Sink setSink(Sink sink);

// The format of located lines. A plain function pointer, so that a library can install it from
// its static initialisers whatever order they run in.
using LineFormat = std::string (*)(Level level, std::string_view function, int line,
                                   std::string_view message);
// Installs the format of located lines; null restores the default. Returns the previous one.
LineFormat setLineFormat(LineFormat format);
// A located line in the installed format.
std::string locatedLine(Level level, std::string_view function, int line, std::string_view message);

template <typename... Args>
void located(Level level, const char* function, int line, std::string_view format, Args&&... args) {
  writeLine(
      locatedLine(level, function, line, stringWithFormat(format, std::forward<Args>(args)...)));
}

template <typename... Args>
void plain(std::string_view format, Args&&... args) {
  writeLine(stringWithFormat(format, std::forward<Args>(args)...));
}

}  // namespace ns::log

#define NSLogInfo(format, ...)                                                     \
  ::ns::log::located(::ns::log::Level::Information, __PRETTY_FUNCTION__, __LINE__, \
                     format __VA_OPT__(, ) __VA_ARGS__)
#define NSLogError(format, ...)                                              \
  ::ns::log::located(::ns::log::Level::Error, __PRETTY_FUNCTION__, __LINE__, \
                     format __VA_OPT__(, ) __VA_ARGS__)
#define NSLogWarning(format, ...)                                              \
  ::ns::log::located(::ns::log::Level::Warning, __PRETTY_FUNCTION__, __LINE__, \
                     format __VA_OPT__(, ) __VA_ARGS__)
