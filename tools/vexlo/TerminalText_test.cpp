/*
 * Checks terminalSafe and ns::validUTF8 on the same inputs: both replace bad bytes with U+FFFD,
 * but only terminalSafe escapes controls and backslashes. The second test feeds a hand-built
 * screen model to toText and checks that device names cannot emit ESC and that a multi-line
 * message stays on one item line.
 */
#include "tools/vexlo/TerminalText.h"

#include <gtest/gtest.h>

#include "platform/foundation/UTF8.h"
#include "tools/vexlo/ScreenJson.h"
#include "tools/vexlo/ScreenModel.h"

namespace {

TEST(TerminalText, DeviceTextIsShownAsOneSafeLine) {
  struct Case {
    const char* label;
    // safe is the expected terminalSafe output; valid is the expected validUTF8 output, which
    // keeps controls as raw bytes.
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
    EXPECT_EQ(ns::validUTF8(c.in), c.valid);
  }
}

}  // namespace

// The text screen prints what the device holds: names and messages must not drive the terminal,
// and a chat item stays one line however long its text.
TEST(TerminalText, TheTextScreenIsSafeAndOneLinePerItem) {
  vexlo_cli::screen::Model model;
  // The title carries a raw ESC sequence that must reach the header only as an escape.
  model.navigation = vexlo_cli::screen::Navigation{"Ann\x1b[2J", {}, {}, std::nullopt, nullptr};
  vexlo_cli::screen::Item letter;
  letter.sender = "Ann";
  // Two line feeds and 200 characters: long enough to be cut and able to split the listing.
  letter.text = "Dear Bob,\n\n" + std::string(200, 'x');
  vexlo_cli::screen::Item photo;
  photo.index = 1;
  photo.sender = "Bob\nEve";
  photo.attachment = "~/Library/SMS/Attachments/ab/IMG_1.jpeg";
  photo.mediaType = 3;
  model.items = std::vector<vexlo_cli::screen::Item>{letter, photo};

  const std::string text = vexlo_cli::screen::toText(model);
  // No raw ESC may survive anywhere in the printed screen.
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  EXPECT_NE(text.find("== Ann\\x1b[2J =="), std::string::npos) << text;
  // The line feeds show as spaces, and the text is cut at 80 characters ("Dear Bob," plus two
  // spaces is 11, then 69 x) with an ellipsis after it.
  EXPECT_NE(text.find("  0     Ann: Dear Bob,  " + std::string(69, 'x') + "…\n"), std::string::npos)
      << text;
  // The sender's line feed is escaped, and the attachment shows only its file name after the
  // picture label.
  EXPECT_NE(text.find("  1     Bob\\nEve: [picture IMG_1.jpeg]\n"), std::string::npos) << text;
}
