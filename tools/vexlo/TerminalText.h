// Text from the device (names of reports and conversations) shown on a terminal or in JSON.
//
// Device text is never trusted to be valid UTF-8 or free of control characters: a name may hold
// ESC [2J, which would clear the user's screen, or a line feed, which would split a listing of
// one item per line.
#pragma once

#include <string>
#include <string_view>

namespace vexlo_cli {

// The text safe to print as part of one line: invalid UTF-8 replaced by U+FFFD (ns::validUTF8), and
// every control character (C0, DEL, C1) and backslash written as an escape ("\n", "\t", "\x1b",
// "\u0085",
// "\\"), so what is printed is one line and reads back unambiguously.
std::string terminalSafe(std::string_view text);

}  // namespace vexlo_cli
