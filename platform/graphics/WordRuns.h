// Word wrapping of plain text from shaped words that are kept per font, so that a word is shaped
// once however many messages use it. Pango shapes and breaks a whole paragraph each time; for
// text that is only words of Latin letters, digits and a few marks (or a lone emoji the font
// has) between single spaces the result is the same as pango's word wrapping (the same glyphs,
// the same advances summed in pango units, breaks at the same spaces), at a fraction of the
// cost. Other text is refused and goes to pango.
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
  };
  const std::vector<Line>& lines() const { return lines_; }
  size_t lineCount() const { return lineStarts_.size(); }
  double lineHeight() const { return lineHeight_; }
  double baseline() const { return baseline_; }  // of each line, from its top
  double width() const { return width_; }        // of the widest line, unrounded
  // Draws lines [first, end) with the top of line `first` at (x, y).
  void drawLines(PDFContext& context, double x, double y, size_t first, size_t end) const;

 private:
  std::shared_ptr<cairo_scaled_font_t> font_;
  std::string text_;
  std::vector<Glyph> glyphs_;
  std::vector<size_t> lineStarts_;  // index of each line's first glyph
  std::vector<Line> lines_;
  double lineHeight_ = 0;
  double baseline_ = 0;
  double width_ = 0;
};

}  // namespace graphics
