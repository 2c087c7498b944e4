// Word wrapping of plain text from shaped words that are kept per font, so that a word is shaped
// once however many messages use it. Pango shapes and breaks a whole paragraph each time; for
// text that is only words of Latin letters, digits and a few marks (or a lone emoji, from the
// font or from the colour emoji font) between single spaces the result is the same as pango's
// word wrapping (the same glyphs, the same advances summed in pango units, breaks at the same
// spaces, the same line heights), at a fraction of the cost. Other text is refused and goes to
// pango. Emoji of the colour emoji font are drawn as ColourEmoji.h draws pango's.
//
// Threads: the shaped words are kept per thread; a WordRuns stays on the thread that made it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace graphics {

class PDFContext;
class UIFont;

class WordRuns {
 public:
  struct Glyph {
    unsigned long index;
    double x;   // from the start of its line, in points
    int bytes;  // of the text the glyph shows: more than one letter for a ligature
  };

  // The text wrapped within width points, or nothing when the text (or one of its words, or the
  // font) is outside what this layout reproduces exactly.
  static std::optional<WordRuns> make(PangoContext* context, std::string_view text,
                                      const UIFont& font, double width);

  struct Line {
    size_t textStart;  // byte offset of the line's first word
    double width;      // without the space that ends a wrapped line
    double top;        // from the top of the first line
    double height;     // the tallest ascent and descent of the fonts on the line
    double baseline;   // from the line's top
  };
  const std::vector<Line>& lines() const { return lines_; }
  size_t lineCount() const { return lineStarts_.size(); }
  double width() const { return width_; }  // of the widest line, unrounded
  // Draws lines [first, end) with the top of line `first` at (x, y).
  void drawLines(PDFContext& context, double x, double y, size_t first, size_t end) const;

 private:
  // An emoji of the colour emoji font: glyph `glyph` of glyphs_ (in that font) stands for it.
  struct Emoji {
    size_t glyph;
    std::shared_ptr<cairo_scaled_font_t> font;
    double size;    // points
    double width;   // its advance
    double ascent;  // of its box above the baseline
    double height;  // of its box
  };

  std::shared_ptr<cairo_scaled_font_t> font_;
  std::string text_;
  std::vector<Glyph> glyphs_;
  std::vector<size_t> lineStarts_;  // index of each line's first glyph
  std::vector<Line> lines_;
  std::vector<Emoji> emoji_;  // in glyph order
  double width_ = 0;
};

}  // namespace graphics
