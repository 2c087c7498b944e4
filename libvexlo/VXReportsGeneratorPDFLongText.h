// A text too long to lay out whole (a pasted book, a 50 MB message) drawn down a column, page
// after page: it is laid out a piece of about kPieceBytes at a time as the pages need its lines,
// and each piece is dropped once drawn, so memory stays bounded by the piece, not the text.
//
// Pieces end at a line feed where one is near, else at a blank, else between two characters; a
// paragraph cut at a blank starts a new line there (once per piece, that is every dozen pages).
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/UIFont.h"

namespace graphics {
class PDFContext;
}

class VXPDFLongText {
 public:
  static constexpr size_t kPieceBytes = 16 * 1024;

  VXPDFLongText(std::string text, graphics::UIFont font, double width);

  // True when every line has been drawn.
  bool done();
  // Draws the next lines that fit wholly between y and bottom at x; at least one line when
  // `mustDraw` (a fresh page, where nothing more could fit). Returns the height drawn.
  double drawLines(graphics::PDFContext& context, double x, double y, double bottom, bool mustDraw);

 private:
  // Lays out the next piece when the current one has no lines left; false at the end.
  bool ensureLines();

  std::string text_;
  graphics::UIFont font_;
  double width_;
  size_t offset_ = 0;  // where the next piece starts
  std::shared_ptr<const graphics::TextLayout> piece_;
  size_t line_ = 0;  // the piece's next line to draw
};
