// Text from outside (file names, database strings) made into valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace ns {

// The text with each byte that does not belong to a valid UTF-8 sequence replaced by U+FFFD
// (overlong forms, surrogates and code points above U+10FFFF are invalid), as the tool's listings
// show such text; valid text comes back unchanged.
std::string validUTF8(std::string_view text);

}  // namespace ns
