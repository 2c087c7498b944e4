#include "tools/vexlo/TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace vexlo_cli {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at text[i], or 0 when none starts there (overlong
// forms, surrogates and code points above U+10FFFF are invalid).
size_t sequenceLength(std::string_view text, size_t i, uint32_t* codePoint) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  size_t length;
  uint32_t value, minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *codePoint = value;
  return length;
}

template <typename Emit>
void eachCodePoint(std::string_view text, Emit emit) {
  for (size_t i = 0; i < text.size();) {
    uint32_t codePoint = 0;
    size_t length = sequenceLength(text, i, &codePoint);
    if (length == 0) {
      emit(kReplacement, 0xFFFD);
      ++i;
    } else {
      emit(text.substr(i, length), codePoint);
      i += length;
    }
  }
}

}  // namespace

std::string validUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  eachCodePoint(text, [&](std::string_view bytes, uint32_t) { out += bytes; });
  return out;
}

std::string terminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  eachCodePoint(text, [&](std::string_view bytes, uint32_t c) {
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
