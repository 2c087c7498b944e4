#include "tools/vexlo/TerminalText.h"

#include <cstdint>
#include <cstdio>

#include "platform/foundation/UTF8.h"

namespace vexlo_cli {

std::string terminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ns::eachCodePoint(text, [&](std::string_view bytes, uint32_t c) {
    char escape[16];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
      out += escape;
    } else if (c >= 0x80 && c < 0xA0) {
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += bytes;
    }
  });
  return out;
}

}  // namespace vexlo_cli
