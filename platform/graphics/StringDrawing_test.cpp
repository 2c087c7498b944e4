#include "platform/graphics/StringDrawing.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/graphics/UIFont.h"

namespace graphics {
namespace {

// Unbreakable runs are broken ahead of pango (whose own breaking of them costs the square of
// their length); the result must be the lines pango makes of the same text.
TEST(StringDrawing, LongUnbreakableRunsWrapAsPangoWrapsThem) {
  const UIFont font = UIFont::fontWithName("Verdana", 14);
  std::string run;
  for (size_t i = 0; run.size() < 3000; ++i) run += static_cast<char>('a' + i % 26);
  const std::string accents = "\u00e9\u00e8\u00ea\u00eb";  // two-byte letters, cut nowhere
  std::string accented;
  while (accented.size() < 1500) accented += accents;
  const std::string texts[] = {run, "Look: " + run + " done.", accented + "\n\nnext " + run};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 12));
    TextLayout ours(text, font, 250, NSLineBreakMode::ByWordWrapping);
    PangoLayout* reference = pango_layout_new(threadPangoContext());
    pango_layout_set_font_description(reference, font.pangoDescription());
    pango_layout_set_width(reference, 250 * PANGO_SCALE);
    pango_layout_set_wrap(reference, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(reference, text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(ours.lines().size(), static_cast<size_t>(pango_layout_get_line_count(reference)));
    PangoRectangle logical;
    pango_layout_get_extents(reference, nullptr, &logical);
    EXPECT_LE(ours.size().width, 250);
    EXPECT_NEAR(ours.size().height, static_cast<double>(logical.height) / PANGO_SCALE, 1);
    g_object_unref(reference);
  }
}

}  // namespace
}  // namespace graphics
