// Measuring and drawing strings with pango, the stand-in for the platform's string drawing.
//
// Sizes are rounded up to whole points, as the platform does, so that drawing a string in a
// rectangle of its measured size wraps it exactly as it was measured. Word wrapping breaks
// between words and, for a word wider than the width, inside it.
//
// Threads: pango objects are not thread-safe, so every thread has its own pango context and its
// own cache of recent layouts. A TextLayout must stay on the thread that made it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/WordRuns.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace graphics {

class PDFContext;

// A string laid out with a font within a width: its lines and their positions.
class TextLayout {
 public:
  struct Line {
    double top = 0;     // from the top of the layout
    double height = 0;  // including line spacing
  };

  // width <= 0 or CGFloatMax: no wrapping. singleLine keeps everything on one line (line feeds
  // included), as the platform's one-line operations do.
  TextLayout(const std::string& text, const UIFont& font, double width, NSLineBreakMode mode,
             NSTextAlignment alignment = NSTextAlignment::Left, bool singleLine = false);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Plain left-aligned text wrapped at words within width, laid out from shaped words alone;
  // null when the text needs pango. Such a layout holds no pango object: it may be made on one
  // thread and measured and drawn on another. Repeated texts come from this thread's cache.
  static std::shared_ptr<const TextLayout> portable(const std::string& text, const UIFont& font,
                                                    double width);

  // The size of all lines, rounded up to whole points.
  CGSize size() const { return size_; }
  const std::vector<Line>& lines() const { return lines_; }
  // Height (rounded up) of lines [first, end).
  double heightOfLines(size_t first, size_t end) const;
  // Draws lines [first, end) so that the top of line `first` lies at origin.y.
  void drawLines(PDFContext& context, CGPoint origin, size_t first, size_t end) const;
  void draw(PDFContext& context, CGPoint origin) const {
    drawLines(context, origin, 0, lines_.size());
  }

 private:
  TextLayout() = default;
  void takeRuns(WordRuns runs);
  // Plain left-aligned word-wrapped text is laid out from shaped words; the rest by pango. A long
  // text is laid out in several pango layouts of whole paragraphs, stacked: pango's cost for one
  // layout grows with the square of its paragraphs.
  struct Part {
    PangoLayout* layout;
    size_t firstLine;  // index in lines_ of the part's first line
    double top;        // of the part, from the top of the whole layout
  };
  void layOutPart(const UIFont& font, double width, NSLineBreakMode mode, NSTextAlignment alignment,
                  bool singleLine, std::string_view text);
  void drawPart(PDFContext& context, const Part& part, CGPoint origin, size_t first,
                size_t end) const;
  std::optional<WordRuns> runs_;
  std::vector<Part> parts_;
  std::vector<Line> lines_;
  CGSize size_;
};

// This thread's pango context: resolution 72, unhinted metrics, unrounded glyph positions.
PangoContext* threadPangoContext();

// A layout from this thread's cache of recent layouts, or a new one. Repeated texts (names,
// dates) are shaped once.
std::shared_ptr<const TextLayout> cachedTextLayout(
    const std::string& text, const UIFont& font, double width, NSLineBreakMode mode,
    NSTextAlignment alignment = NSTextAlignment::Left, bool singleLine = false);

// The size of the text wrapped within size.width; only the lines that fit wholly within
// size.height count (CGFloatMax: no limit).
CGSize sizeWithFont(const std::string& text, const UIFont& font, CGSize constrainedToSize,
                    NSLineBreakMode mode);
// The size of the text on one line, no wider than width.
CGSize sizeWithFont(const std::string& text, const UIFont& font, double forWidth,
                    NSLineBreakMode mode);
// Draws the text on one line with its top-left at point, cut off at width.
void drawAtPoint(PDFContext& context, const std::string& text, CGPoint point, double forWidth,
                 const UIFont& font, NSLineBreakMode mode);
// Draws the text wrapped within rect; lines that do not fit wholly within its height are left out.
void drawInRect(PDFContext& context, const std::string& text, CGRect rect, const UIFont& font,
                NSLineBreakMode mode, NSTextAlignment alignment);

}  // namespace graphics
