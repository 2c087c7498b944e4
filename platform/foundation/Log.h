// Logging in the product's formats, on the process's standard error.
//
//   VXLogInfo("Folder already exists at '%@'.", path);
//     -> com.kelbrin.Vexlo: Information => <function>, [Line <n>], Folder already exists at '...'.
//   VXLogError / VXLogWarning: "Error" / "Warning" in place of "Information".
//   VXLogShort("Settings file exists, checking version..");
//     -> com.kelbrin.Vexlo => Info: Settings file exists, checking version..
//   VXLogLine("******* Moving file from %@ to %@", a, b);   the text as it is
//
// Messages use the "%@" formatting of Format.h. Lines are written whole, one per call, safe from
// any thread. Tests may install a sink that receives each line instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/Format.h"

namespace ns::log {

enum class Level { Information, Error, Warning };

// Writes one line (a line feed is added) to the sink, or to standard error without one.
void writeLine(std::string_view line);

// The common line: prefix, level, function name and source line, then the message.
std::string commonLine(Level level, std::string_view function, int line, std::string_view message);

// Replaces the destination of every line; an empty function restores standard error.
// Returns the previous sink.
using Sink = std::function<void(std::string_view line)>;
Sink setSink(Sink sink);

template <typename... Args>
void common(Level level, const char* function, int line, std::string_view format, Args&&... args) {
  writeLine(
      commonLine(level, function, line, stringWithFormat(format, std::forward<Args>(args)...)));
}

template <typename... Args>
void shortInfo(std::string_view format, Args&&... args) {
  writeLine("com.kelbrin.Vexlo => Info: " + stringWithFormat(format, std::forward<Args>(args)...));
}

template <typename... Args>
void plain(std::string_view format, Args&&... args) {
  writeLine(stringWithFormat(format, std::forward<Args>(args)...));
}

}  // namespace ns::log

#define VXLogInfo(format, ...)                                                    \
  ::ns::log::common(::ns::log::Level::Information, __PRETTY_FUNCTION__, __LINE__, \
                    format __VA_OPT__(, ) __VA_ARGS__)
#define VXLogError(format, ...)                                             \
  ::ns::log::common(::ns::log::Level::Error, __PRETTY_FUNCTION__, __LINE__, \
                    format __VA_OPT__(, ) __VA_ARGS__)
#define VXLogWarning(format, ...)                                             \
  ::ns::log::common(::ns::log::Level::Warning, __PRETTY_FUNCTION__, __LINE__, \
                    format __VA_OPT__(, ) __VA_ARGS__)
#define VXLogShort(format, ...) ::ns::log::shortInfo(format __VA_OPT__(, ) __VA_ARGS__)
#define VXLogLine(format, ...) ::ns::log::plain(format __VA_OPT__(, ) __VA_ARGS__)
