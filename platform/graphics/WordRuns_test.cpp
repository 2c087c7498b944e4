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
// (ffi, ff, fl, fi), endings of questions and exclamations, and numbers (page numbers), which
// are put together from their digits.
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
                              "em'",
                              "2024",
                              "17",
                              "1234567890",
                              "404"};

// Emoji, which only some of the fonts have; in the others they come from a fallback font.
const char* const kEmoji[] = {"\xF0\x9F\x98\x8A", "\xF0\x9F\x98\x80", "\xF0\x9F\x8E\x89"};

struct PangoLine {
  size_t textStart;
  double width;
  double top;
  double height;
  double baseline;  // from the line's top
};

// What pango itself makes of the text: each line's first byte, logical width and place.
std::vector<PangoLine> pangoLines(const std::string& text, const UIFont& font, double width) {
  PangoLayout* layout = pango_layout_new(threadPangoContext());
  pango_layout_set_font_description(layout, font.pangoDescription());
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  std::vector<PangoLine> lines;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    const double top = static_cast<double>(y0) / PANGO_SCALE;
    lines.push_back(
        {static_cast<size_t>(line->start_index), static_cast<double>(logical.width) / PANGO_SCALE,
         top, static_cast<double>(y1 - y0) / PANGO_SCALE,
         static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE - top});
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  g_object_unref(layout);
  return lines;
}

// Random texts in the report's fonts and widths, with and without emoji among the words (from the
// font or in colour from the colour emoji font, whose lines are taller), break at the same bytes
// as pango's, with the same line widths, tops, heights and baselines to the pango unit.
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
        auto expected = pangoLines(text, font, width);
        ASSERT_EQ(runs->lines().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
          const WordRuns::Line& line = runs->lines()[i];
          EXPECT_EQ(line.textStart, expected[i].textStart) << "line " << i;
          EXPECT_DOUBLE_EQ(line.width, expected[i].width) << "line " << i;
          EXPECT_DOUBLE_EQ(line.top, expected[i].top) << "line " << i;
          EXPECT_DOUBLE_EQ(line.height, expected[i].height) << "line " << i;
          EXPECT_DOUBLE_EQ(line.baseline, expected[i].baseline) << "line " << i;
        }
      }
    }
  }
  EXPECT_GT(compared, 300);  // the comparison must not be skipped wholesale
  EXPECT_GT(comparedWithEmoji, 150);
}

TEST(WordRunsTest, LeavesToPangoWhatItCannotReproduce) {
  const UIFont font = UIFont::fontWithName("Verdana", 14);
  const char* const refused[] = {"",
                                 "two  spaces",
                                 " leading",
                                 "trailing ",
                                 "line\nfeed",
                                 "tab\there",
                                 "well-known",
                                 "-5",
                                 "5-",
                                 "a-1",
                                 "1-a",
                                 "10:",
                                 "note: this",
                                 "1+2",
                                 "a+1",
                                 "+",
                                 "+a",
                                 "either/or",
                                 "?",
                                 "what ?",
                                 "!?",
                                 "a?b",
                                 "wow!x",
                                 "?why",
                                 "x-?",
                                 "...",
                                 "wait ...",
                                 "one , two",
                                 "at .5",
                                 "rock 'em",
                                 "caf\xc3\xa9",
                                 "smile\xf0\x9f\x98\x8a",
                                 "\xf0\x9f\x98\x8a!",
                                 "\xf0\x9f\x98\x8a\xf0\x9f\x98\x8a",
                                 "\xf0\x9f\x8f\xbb",
                                 "\xe2\x9c\x93",
                                 "\xf0\x9f\x98",
                                 "\xf0\x9f\x98\x8a\xef\xb8\x8f",
                                 "a(b)",
                                 "Supercalifragilisticexpialidociousandthensomemoretomakeitwide"};
  for (const char* text : refused) {
    EXPECT_FALSE(WordRuns::make(threadPangoContext(), text, font, 250)) << text;
  }
  for (const char* text :
       {"see you at six", "Thu, 01-01-2026 10:00 AM", "+15551234567", "carol@example.com", "why?",
        "so... really?!", "coffee at the office!",
        // In colour from the colour emoji font (ColourEmoji.h).
        "emoji \xf0\x9f\x98\x80", "After for meeting early idea office \xf0\x9f\x98\x8a",
        "\xf0\x9f\x98\x82", "\xf0\x9f\x98\x8a \xf0\x9f\x98\x8a"}) {
    EXPECT_TRUE(WordRuns::make(threadPangoContext(), text, font, 250)) << text;
  }
}

}  // namespace
}  // namespace graphics
