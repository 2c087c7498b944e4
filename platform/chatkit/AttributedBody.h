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
// sequences become U+FFFD). Nothing when the bytes are not a typedstream, are cut short before the
// string ends, or hold no string object.
std::optional<std::string> attributedBodyText(const uint8_t* bytes, size_t length);

}  // namespace ck
