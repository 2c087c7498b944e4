#include "platform/graphics/WordRuns.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <random>
#include <string>

#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/UIFont.h"

namespace graphics {
namespace {

// Words chosen for kerning pairs (AV, To, Wa, LT, y., r,), apostrophes, digits and marks, the
// pieces of report dates and sender names (dates and times, phone numbers, addresses), ligatures
// (ffi, ff, fl, fi) and endings of questions and exclamations.
const char* const kWords[] = {"AVATAR",
                              "To",
                              "Wave",
                              "LT.",
                              "sorry,",
                              "you're",
                              "don't",
                              "12,500",
                              "3.14",
                              "away.",
                              "Tomorrow",
                              "fly",
                              "ok",
                              "I",
                              "W",
                              "lovely",
                              "yes.",
                              "rV",
                              "Yay",
                              "e.g.",
                              "wwwwwwww",
                              "Thu,",
                              "01-01-2026",
                              "10:00",
                              "AM",
                              "PM",
                              "+15551234567",
                              "carol@example.com",
                              "12-31-1999",
                              "09:59",
                              "Fri, 06-06-2025",
                              "office",
                              "coffee",
                              "Office",
                              "baffled",
                              "fifty",
                              "why?",
                              "wow!",
                              "coffee?",
                              "office!",
                              "really?!",
                              "no!!",
                              "so...",
                              "em'"};

// Emoji, which only some of the fonts have; in the others they come from a fallback font.
const char* const kEmoji[] = {"\xF0\x9F\x98\x8A", "\xF0\x9F\x98\x80", "\xF0\x9F\x8E\x89"};

struct PangoLine {
  size_t textStart;
  double width;
};

// What pango itself makes of the text: each line's first byte and logical width, and the height.
std::vector<PangoLine> pangoLines(const std::string& text, const UIFont& font, double width,
                                  double* lineHeight) {
  PangoLayout* layout = pango_layout_new(threadPangoContext());
  pango_layout_set_font_description(layout, font.pangoDescription());
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  std::vector<PangoLine> lines;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    lines.push_back(
        {static_cast<size_t>(line->start_index), static_cast<double>(logical.width) / PANGO_SCALE});
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  *lineHeight =
      static_cast<double>(logical.height) / PANGO_SCALE / static_cast<double>(lines.size());
  g_object_unref(layout);
  return lines;
}

// Random texts in the report's fonts and widths, with and without emoji among the words, break at
// the same bytes as pango's, with the same line widths and heights to the pango unit.
TEST(WordRunsTest, WrapsExactlyAsPango) {
  const UIFont fonts[] = {UIFont::fontWithName("Verdana", 14), UIFont::fontWithName("Verdana", 10),
                          UIFont::fontWithName("Helvetica-Bold", 16), UIFont::systemFontOfSize(12)};
  std::mt19937 random(11);
  std::uniform_int_distribution<int> count(1, 60), word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> emoji(0, 4 * std::size(kEmoji) - 1);  // one word in four
  int compared = 0, comparedWithEmoji = 0;
  for (const UIFont& font : fonts) {
    for (double width : {250.0, 120.5, 80.0}) {
      for (int n = 0; n < 120; ++n) {
        const bool withEmoji = n % 2 == 1;
        std::string text;
        for (int i = count(random); i > 0; --i) {
          const int e = withEmoji ? emoji(random) : -1;
          text +=
              (text.empty() ? "" : " ") +
              std::string(e >= 0 && e < static_cast<int>(std::size(kEmoji)) ? kEmoji[e]
                                                                            : kWords[word(random)]);
        }
        SCOPED_TRACE(font.descriptionText() + " within " + std::to_string(width) + ": " + text);
        auto runs = WordRuns::make(threadPangoContext(), text, font, width);
        if (!runs) continue;  // a word wider than the line: pango's to break
        ++compared;
        if (withEmoji) ++comparedWithEmoji;
        double lineHeight = 0;
        auto expected = pangoLines(text, font, width, &lineHeight);
        ASSERT_EQ(runs->lines().size(), expected.size());
        EXPECT_DOUBLE_EQ(runs->lineHeight(), lineHeight);
        for (size_t i = 0; i < expected.size(); ++i) {
          EXPECT_EQ(runs->lines()[i].textStart, expected[i].textStart) << "line " << i;
          EXPECT_DOUBLE_EQ(runs->lines()[i].width, expected[i].width) << "line " << i;
        }
      }
    }
  }
  EXPECT_GT(compared, 300);  // the comparison must not be skipped wholesale
  // Emoji that the colour emoji font draws are pango's; the others are compared.
  EXPECT_GT(comparedWithEmoji, 20);
}

TEST(WordRunsTest, LeavesToPangoWhatItCannotReproduce) {
  const UIFont font = UIFont::fontWithName("Verdana", 14);
  const char* const refused[] = {
      "", "two  spaces", " leading", "trailing ", "line\nfeed", "tab\there", "well-known", "-5",
      "5-", "a-1", "1-a", "10:", "note: this", "1+2", "a+1", "+", "+a", "either/or", "?", "what ?",
      "!?", "a?b", "wow!x", "?why", "x-?", "...", "wait ...", "one , two", "at .5", "rock 'em",
      "caf\xc3\xa9", "smile\xf0\x9f\x98\x8a", "\xf0\x9f\x98\x8a!",
      "\xf0\x9f\x98\x8a\xf0\x9f\x98\x8a", "\xf0\x9f\x8f\xbb", "\xe2\x9c\x93", "\xf0\x9f\x98",
      "\xf0\x9f\x98\x8a\xef\xb8\x8f",
      // In colour from the colour emoji font (ColourEmoji.h).
      "emoji \xf0\x9f\x98\x80", "After for meeting early idea office \xf0\x9f\x98\x8a", "a(b)",
      "Supercalifragilisticexpialidociousandthensomemoretomakeitwide"};
  for (const char* text : refused) {
    EXPECT_FALSE(WordRuns::make(threadPangoContext(), text, font, 250)) << text;
  }
  for (const char* text :
       {"see you at six", "Thu, 01-01-2026 10:00 AM", "+15551234567", "carol@example.com", "why?",
        "so... really?!", "coffee at the office!"}) {
    EXPECT_TRUE(WordRuns::make(threadPangoContext(), text, font, 250)) << text;
  }
}

}  // namespace
}  // namespace graphics
