// Emoji drawn in colour that stay text. Pango draws emoji from the colour emoji font, whose
// glyphs cairo puts in a PDF as small pictures with no text behind them: copying or searching a
// report would not find them, and they print blurred. So a line that holds emoji is drawn run by
// run here: every other run as usual; an emoji run first as text in the outline emoji font
// (stretched to the run's width, so copy and search find the code points where they are), then
// covered by a white ground and the colour glyphs as a picture rendered at eight times the
// point size (about 800 dpi at 14 points), which prints sharp.
//
// Without the outline font the picture alone is drawn; without the colour font pango never picks
// it and emoji are drawn by whatever font has them. Threads: any; each thread keeps its own
// cache of rendered emoji.
#pragma once

#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayoutLine PangoLayoutLine;

namespace graphics {

inline constexpr const char* kOutlineEmojiFamily = "Symbola";
inline constexpr const char* kColourEmojiFamily = "Noto Color Emoji";

// Whether the UTF-8 text may hold emoji at all (a character beyond U+FFFF or the emoji
// presentation selector U+FE0F): a quick test before looking at the runs.
bool mayHoldEmoji(const char* text, int length);

// Draws the line with its left end at x and its baseline at baseline, emoji runs as above.
void drawLineWithColourEmoji(cairo_t* cr, PangoLayoutLine* line, double x, double baseline);

// Draws the text of one colour emoji run at size points as above: its left end at x, its baseline
// at baseline, its advance width and its box `ascent` above the baseline and `height` tall. The
// outline layout is made in context, which must be this thread's. False, having drawn nothing,
// when the colour font draws no picture for it.
bool drawColourEmoji(cairo_t* cr, PangoContext* context, std::string_view text, double size,
                     double x, double baseline, double width, double ascent, double height);

}  // namespace graphics
