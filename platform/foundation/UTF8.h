// Text from outside (file names, database strings) made into valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ns {

// The valid UTF-8 sequence that starts at text[i]: its length in bytes and its code point. The
// length is 0 when none starts there (overlong forms, surrogates and code points above U+10FFFF
// are invalid).
struct UTF8Sequence {
  size_t length = 0;
  uint32_t codePoint = 0;
};
UTF8Sequence utf8SequenceAt(std::string_view text, size_t i);

// Calls emit(bytes, codePoint) for each character of the text in order, with "\xEF\xBF\xBD"
// and U+FFFD for each byte that does not belong to a valid sequence.
template <typename Emit>
void eachCodePoint(std::string_view text, Emit emit) {
  for (size_t i = 0; i < text.size();) {
    const UTF8Sequence sequence = utf8SequenceAt(text, i);
    if (sequence.length == 0) {
      emit(std::string_view("\xEF\xBF\xBD"), uint32_t{0xFFFD});
      ++i;
    } else {
      emit(text.substr(i, sequence.length), sequence.codePoint);
      i += sequence.length;
    }
  }
}

// The text with each byte that does not belong to a valid UTF-8 sequence replaced by U+FFFD,
// as the tool's listings show such text; valid text comes back unchanged.
std::string validUTF8(std::string_view text);

}  // namespace ns
