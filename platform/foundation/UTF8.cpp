/*
 * Decodes one UTF-8 sequence from its lead byte, checking each continuation byte and the decoded
 * range, and rebuilds text with every invalid byte replaced through eachCodePoint.
 */
#include "platform/foundation/UTF8.h"

namespace ns {

UTF8Sequence utf8SequenceAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  // The caller must pass i < text.size(); the lead byte is read before any bounds check.
  const uint8_t lead = byte(i);
  if (lead < 0x80) return {1, lead};
  size_t length;
  uint32_t value, minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return {};
  }
  // A sequence cut off by the end of the text is invalid, so only its lead byte is replaced.
  if (i + length > text.size()) return {};
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // "\xC0\x80" decodes to 0, below the two-byte minimum 0x80, so this overlong form is rejected.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {length, value};
}

std::string validUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  eachCodePoint(text, [&](std::string_view bytes, uint32_t) { out += bytes; });
  return out;
}

}  // namespace ns
