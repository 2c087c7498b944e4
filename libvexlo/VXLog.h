// The product's log lines, on the process's standard error.
//
//   VXLogInfo("Folder already exists at '%@'.", path);
//     -> com.kelbrin.Vexlo: Information => <function>, [Line <n>], Folder already exists at '...'.
//   VXLogError / VXLogWarning: "Error" / "Warning" in place of "Information".
//   VXLogShort("Settings file exists, checking version..");
//     -> com.kelbrin.Vexlo => Info: Settings file exists, checking version..
//   VXLogLine("******* Moving file from %@ to %@", a, b);   the text as it is
//
// A process that loads this library writes the platform's located lines in the product's format
// too, so the whole log reads alike.
#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Log.h"

namespace vexlo_log {

// The common line: prefix, level, function name and source line, then the message.
std::string commonLine(ns::log::Level level, std::string_view function, int line,
                       std::string_view message);

template <typename... Args>
void common(ns::log::Level level, std::string_view function, int line, std::string_view format,
            Args&&... args) {
  ns::log::writeLine(
      commonLine(level, function, line, ns::stringWithFormat(format, std::forward<Args>(args)...)));
}

template <typename... Args>
void shortInfo(std::string_view format, Args&&... args) {
  ns::log::writeLine("com.kelbrin.Vexlo => Info: " +
                     ns::stringWithFormat(format, std::forward<Args>(args)...));
}

}  // namespace vexlo_log

#define VXLogInfo(format, ...)                                                      \
  ::vexlo_log::common(::ns::log::Level::Information, __PRETTY_FUNCTION__, __LINE__, \
                      format __VA_OPT__(, ) __VA_ARGS__)
#define VXLogError(format, ...)                                               \
  ::vexlo_log::common(::ns::log::Level::Error, __PRETTY_FUNCTION__, __LINE__, \
                      format __VA_OPT__(, ) __VA_ARGS__)
#define VXLogWarning(format, ...)                                               \
  ::vexlo_log::common(::ns::log::Level::Warning, __PRETTY_FUNCTION__, __LINE__, \
                      format __VA_OPT__(, ) __VA_ARGS__)
#define VXLogShort(format, ...) ::vexlo_log::shortInfo(format __VA_OPT__(, ) __VA_ARGS__)
#define VXLogLine(format, ...) ::ns::log::plain(format __VA_OPT__(, ) __VA_ARGS__)
