// The text of a message kept only in the `attributedBody` column of the message store.
//
// The phone archives the message's attributed string there in the old "typedstream" format
// (NSArchiver). The column comes straight from a database file, so the bytes are untrusted: the
// reader checks every read, bounds its nesting and allocates nothing a length field alone asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ck {

// The characters of the first string object in an archived attributed string, as UTF-8 (invalid
// sequences become U+FFFD). A string whose length runs past the end of the data keeps its whole
// characters up to there. Nothing when the bytes are not a typedstream, end before the string's
// first character, or hold no string object or only an empty one. The work is linear in `length`.
std::optional<std::string> attributedBodyText(const uint8_t* bytes, size_t length);

// The same, with the number of values the reader visited: at most
// kAttributedBodyStepsPerByte * length + kAttributedBodyFreeSteps, whatever the bytes.
struct AttributedBodyReading {
  std::optional<std::string> text;
  size_t steps = 0;
};
AttributedBodyReading readAttributedBody(const uint8_t* bytes, size_t length);

inline constexpr size_t kAttributedBodyStepsPerByte = 2;
inline constexpr size_t kAttributedBodyFreeSteps = 64;

}  // namespace ck
