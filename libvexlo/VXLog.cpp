#include "libvexlo/VXLog.h"

namespace vexlo_log {

std::string commonLine(ns::log::Level level, std::string_view function, int line,
                       std::string_view message) {
  std::string out = "com.kelbrin.Vexlo: ";
  out += ns::log::levelName(level);
  out += " => ";
  out += function;
  out += ", [Line ";
  out += std::to_string(line);
  out += "], ";
  out += message;
  return out;
}

namespace {
// Loading the library makes the platform's located lines read like the product's own.
const bool kFormatInstalled = (ns::log::setLineFormat(&commonLine), true);
}  // namespace

}  // namespace vexlo_log
