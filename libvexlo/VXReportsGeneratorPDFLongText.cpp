/*
 * Draws a very long text down a column one piece at a time. ensureLines lays out the next piece of
 * at most kPieceBytes from offset_, only once the current piece's lines are used up. drawLines
 * draws the following lines that fit above bottom, and can move into the next piece within one
 * call. done reports the end by trying to lay out more.
 */
#include "libvexlo/VXReportsGeneratorPDFLongText.h"

#include <string_view>

VXPDFLongText::VXPDFLongText(std::string text, graphics::UIFont font, double width)
    : text_(std::move(text)), font_(std::move(font)), width_(width) {}

bool VXPDFLongText::done() { return !ensureLines(); }

bool VXPDFLongText::ensureLines() {
  // A loop rather than an if, so a piece that lays out no lines is skipped.
  while (!piece_ || line_ >= piece_->lines().size()) {
    piece_.reset();
    if (offset_ >= text_.size()) return false;
    const std::string_view rest = std::string_view(text_).substr(offset_);
    size_t cut = rest.size(), skip = 0;
    if (rest.size() > kPieceBytes) {
      const std::string_view window = rest.substr(0, kPieceBytes);
      cut = window.rfind('\n');
      // A line feed is kept only when it falls in the window's second half; otherwise a blank is
      // tried. Cutting earlier would make very short pieces.
      if (cut == std::string_view::npos || cut < kPieceBytes / 2) cut = window.rfind(' ');
      if (cut != std::string_view::npos && cut >= kPieceBytes / 2) {
        skip = 1;  // the line feed or blank ends the piece's last line
      } else {
        cut = kPieceBytes;  // between two characters
        while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
        if (cut == 0) cut = kPieceBytes;
      }
    }
    piece_ = std::make_shared<const graphics::TextLayout>(
        std::string(rest.substr(0, cut)), font_, width_, graphics::NSLineBreakMode::ByWordWrapping);
    line_ = 0;
    offset_ += cut + skip;
  }
  return true;
}

double VXPDFLongText::drawLines(graphics::PDFContext& context, double x, double y, double bottom,
                                bool mustDraw) {
  double used = 0;
  while (ensureLines()) {
    const size_t count = piece_->lines().size();
    size_t end = line_;
    while (end < count && y + used + piece_->heightOfLines(line_, end + 1) <= bottom) ++end;
    // On a fresh page, one line is drawn even if it is taller than the room left, so drawing
    // always moves forward.
    if (end == line_ && mustDraw && used == 0) end = line_ + 1;
    if (end == line_) break;  // the page is full
    piece_->drawLines(context, {x, y + used}, line_, end);
    used += piece_->heightOfLines(line_, end);
    line_ = end;
    // Lines left in this piece mean the page is full. Only a finished piece lets the loop go on to
    // the next one.
    if (end < count) break;
  }
  return used;
}
