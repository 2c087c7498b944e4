// The rows of a PDF report laid out on pages. A row stays whole on one page: one that does not fit
// in the rest of the page starts the next, name, text and date together. Only a row taller than a
// whole page runs over pages, its cells side by side: each page takes the next lines of every
// cell that fit on it. Every page that receives a cell shows its number, once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "libvexlo/VXReportsGeneratorPDFCells.h"
#include "platform/graphics/PDFContext.h"

// Page geometry of the report (points, top-left origin).
inline constexpr double kVXPDFPageWidth = 762;
inline constexpr double kVXPDFPageHeight = 792;
inline constexpr double kVXPDFTop = 50;
inline constexpr double kVXPDFBottomLimit = 692;
inline constexpr double kVXPDFLeftMargin = 50;
inline constexpr double kVXPDFRightMargin = 712;  // where the heading rule ends
inline constexpr double kVXPDFColumnWidth = 250;
inline constexpr double kVXPDFColumnGap = 12;
inline constexpr double kVXPDFDateColumnWidth = 200;  // "Mon, 12-07-2026 06:47 PM" and room
inline constexpr double kVXPDFRowGap = 10;

struct VXPDFColumn {
  double x = 0;
  double width = 0;
};

// The columns of a report whose fields are `fields` (and `headings` columns when more): columns
// of kVXPDFColumnWidth side by side while they fit within the margins; otherwise "Date" columns
// keep kVXPDFDateColumnWidth and the others share what is left. A gap separates neighbours and
// the last column ends inside the right margin.
std::vector<VXPDFColumn> VXPDFColumns(const std::vector<std::string>& fields, size_t headings);

class VXPDFRowLayout {
 public:
  using NumberPage = std::function<void(graphics::PDFContext&, int64_t)>;
  // Rows start at y on the current (first) page.
  VXPDFRowLayout(graphics::PDFContext& context, std::vector<VXPDFColumn> columns, double y,
                 NumberPage numberPage);

  void addRow(std::vector<VXPDFCell> cells);
  int64_t pageCount() const { return pageNumber_; }

 private:
  void newPage();
  void numberPage();
  void drawTallRow(std::vector<VXPDFCell>& cells);

  graphics::PDFContext& context_;
  std::vector<VXPDFColumn> columns_;
  double y_;
  NumberPage drawNumber_;
  int64_t pageNumber_ = 1;
  int64_t numberedPage_ = 0;
};
