/*
 * Places report rows on pages. VXPDFColumns works out the column positions once. VXPDFRowLayout
 * keeps the current y and page number as rows arrive in order. A row that fits on a page is drawn
 * whole, after starting a new page if it would cross kVXPDFBottomLimit. A row holding long text,
 * or taller than a page, goes to drawTallRow, which draws each cell's next fitting lines page by
 * page. newPage and numberPage share the page counters, so each page is numbered once, when
 * something is first drawn on it.
 */
#include "libvexlo/VXReportsGeneratorPDFRows.h"

#include <algorithm>

#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportsGeneratorPDFLongText.h"

std::vector<VXPDFColumn> VXPDFColumns(const std::vector<std::string>& fields, size_t headings) {
  // For example, 3 fields and 4 headings give 4 columns.
  const size_t count = std::max(fields.size(), headings);
  std::vector<VXPDFColumn> columns(count);
  const double room = kVXPDFRightMargin - kVXPDFLeftMargin;
  const double gaps = kVXPDFColumnGap * static_cast<double>(count > 0 ? count - 1 : 0);
  // Two columns take 500 + 12 = 512 ≤ 662 and sit at x 50 and 312. Three take 774 > 662, so they
  // share the room instead.
  if (kVXPDFColumnWidth * static_cast<double>(count) + gaps <= room) {
    for (size_t i = 0; i < count; ++i) {
      columns[i] = {kVXPDFLeftMargin + (kVXPDFColumnWidth + kVXPDFColumnGap) * i,
                    kVXPDFColumnWidth};
    }
    return columns;
  }
  size_t dates = 0;
  for (size_t i = 0; i < fields.size(); ++i) dates += fields[i] == kVXDateField ? 1 : 0;
  const size_t others = count - dates;
  // For example, 4 columns with one date: gaps are 36, the date column gets 200, and each other
  // column gets (662 − 36 − 200) / 3 = 142. When every column is a date, they split the room
  // equally.
  const double dateWidth = others > 0
                               ? kVXPDFDateColumnWidth
                               : (room - gaps) / static_cast<double>(std::max<size_t>(1, dates));
  const double otherWidth = others > 0 ? (room - gaps - dateWidth * static_cast<double>(dates)) /
                                             static_cast<double>(others)
                                       : 0;
  double x = kVXPDFLeftMargin;
  for (size_t i = 0; i < count; ++i) {
    const bool date = i < fields.size() && fields[i] == kVXDateField;
    // Every column keeps a width of at least 1 point.
    columns[i] = {x, std::max(1.0, date ? dateWidth : otherWidth)};
    x += columns[i].width + kVXPDFColumnGap;
  }
  return columns;
}

VXPDFRowLayout::VXPDFRowLayout(graphics::PDFContext& context, std::vector<VXPDFColumn> columns,
                               double y, NumberPage numberPage)
    : context_(context), columns_(std::move(columns)), y_(y), drawNumber_(std::move(numberPage)) {}

void VXPDFRowLayout::newPage() {
  context_.beginPage(graphics::CGRect::make(0, 0, kVXPDFPageWidth, kVXPDFPageHeight));
  y_ = kVXPDFTop;
  ++pageNumber_;
}

void VXPDFRowLayout::numberPage() {
  // Several rows may be drawn on one page, but its number is drawn only the first time.
  if (numberedPage_ == pageNumber_) return;
  drawNumber_(context_, pageNumber_);
  numberedPage_ = pageNumber_;
}

void VXPDFRowLayout::addRow(std::vector<VXPDFCell> cells) {
  double tallest = 0;
  bool tall = false;
  for (const VXPDFCell& cell : cells) {
    if (cell.longText) tall = true;
    tallest = std::max(tallest, cell.size().height);
  }
  // A row taller than the usable page (642 points) could never fit after a page break, so it is
  // split across pages like long text.
  if (tall || tallest > kVXPDFBottomLimit - kVXPDFTop) {
    drawTallRow(cells);
    return;
  }
  // The row moves whole to the next page rather than being cut.
  if (y_ + tallest > kVXPDFBottomLimit) newPage();
  numberPage();
  for (size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
    const graphics::CGPoint origin{columns_[i].x, y_};
    if (cells[i].text) cells[i].text->draw(context_, origin);
    if (cells[i].image) {
      context_.drawImage(*cells[i].image, graphics::CGRect{origin, cells[i].image->size()});
    }
  }
  y_ += tallest + kVXPDFRowGap;
}

void VXPDFRowLayout::drawTallRow(std::vector<VXPDFCell>& cells) {
  const size_t count = std::min(cells.size(), columns_.size());
  std::vector<size_t> nextLine(count, 0);
  std::vector<bool> imageDrawn(count, false);
  for (;;) {
    // y at the top margin means nothing else is on this page. Each cell then draws at least one
    // line or its image, so the loop always moves forward.
    const bool freshPage = y_ <= kVXPDFTop;
    double bottom = y_;
    bool remaining = false;
    for (size_t i = 0; i < count; ++i) {
      VXPDFCell& cell = cells[i];
      const double x = columns_[i].x;
      double used = 0;
      if (cell.text) {
        const graphics::TextLayout& text = *cell.text;
        const size_t lines = text.lines().size();
        size_t& first = nextLine[i];
        size_t end = first;
        while (end < lines && y_ + text.heightOfLines(first, end + 1) <= kVXPDFBottomLimit) ++end;
        if (end == first && first < lines && freshPage) end = first + 1;
        if (end > first) {
          numberPage();
          text.drawLines(context_, {x, y_}, first, end);
          used = text.heightOfLines(first, end);
          first = end;
        }
        remaining = remaining || first < lines;
      } else if (cell.image && !imageDrawn[i]) {
        const graphics::CGSize size = cell.image->size();
        if (y_ + size.height <= kVXPDFBottomLimit || freshPage) {
          numberPage();
          context_.drawImage(*cell.image, graphics::CGRect{{x, y_}, size});
          used = size.height;
          imageDrawn[i] = true;
        } else {
          remaining = true;
        }
      } else if (cell.longText && !cell.longText->done()) {
        numberPage();
        used = cell.longText->drawLines(context_, x, y_, kVXPDFBottomLimit, freshPage);
        remaining = remaining || !cell.longText->done();
      }
      bottom = std::max(bottom, y_ + used);
    }
    // Once every cell is done, y moves below the deepest cell on this last page.
    if (!remaining) {
      y_ = bottom + kVXPDFRowGap;
      return;
    }
    newPage();
  }
}
