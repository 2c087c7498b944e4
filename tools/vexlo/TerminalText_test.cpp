#include "tools/vexlo/TerminalText.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, DeviceTextIsShownAsOneSafeLine) {
  struct Case {
    const char* label;
    std::string in, safe, valid;
  } cases[] = {
      {"plain text and emoji stay", "Zoë \U0001F600", "Zoë \U0001F600", "Zoë \U0001F600"},
      {"screen-clearing escape", "a\x1b[2Jb", "a\\x1b[2Jb", "a\x1b[2Jb"},
      {"line feed, tab, carriage return", "one\ntwo\tthree\r", "one\\ntwo\\tthree\\r",
       "one\ntwo\tthree\r"},
      {"backslash is doubled so escapes stay unambiguous", "a\\nb", "a\\\\nb", "a\\nb"},
      {"C1 control and DEL", "x\xC2\x85y\x7F", "x\\u0085y\\x7f", "x\xC2\x85y\x7F"},
      {"invalid bytes", "bad\xFF\xFEname", "bad\xEF\xBF\xBD\xEF\xBF\xBDname",
       "bad\xEF\xBF\xBD\xEF\xBF\xBDname"},
      {"truncated sequence", "caf\xC3", "caf\xEF\xBF\xBD", "caf\xEF\xBF\xBD"},
      {"overlong slash and a surrogate", "\xC0\xAF\xED\xA0\x80",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"NUL", std::string("a\0b", 3), "a\\x00b", std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(vexlo_cli::terminalSafe(c.in), c.safe);
    EXPECT_EQ(vexlo_cli::validUTF8(c.in), c.valid);
  }
}

}  // namespace
