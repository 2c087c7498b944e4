// The PDF writer: a title block, a heading row over a rule, then one row of cells per record in
// columns within the margins (VXReportsGeneratorPDFRows.h); text wraps in its column, attachments
// show as thumbnails, rows move to the next page whole and every page with a cell carries its
// number.
#include <algorithm>
#include <thread>

#include "libvexlo/VXLog.h"
#include "libvexlo/VXProgress.h"
#include "libvexlo/VXReportFormat.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VXReportsGeneratorPDFCells.h"
#include "libvexlo/VXReportsGeneratorPDFRows.h"
#include "libvexlo/VXReportsGeneratorPDFShaping.h"
#include "libvexlo/VXReportsRecordSource.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsImages.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/graphics/PDFContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

using graphics::CGPoint;
using graphics::CGRect;
using graphics::CGSize;
using graphics::NSLineBreakMode;
using graphics::NSTextAlignment;
using graphics::UIColor;
using graphics::UIFont;

namespace {

// The page is wider than it is tall; the header, the heading rule and the columns are all laid out
// on this width.
constexpr double kPageWidth = kVXPDFPageWidth;
constexpr double kPageHeight = kVXPDFPageHeight;
constexpr double kTop = kVXPDFTop;
constexpr double kHeaderX = 110;
constexpr double kContentWidth = 662;
constexpr double kTitleWidth = 250;
constexpr double kGapAfterHeader = 30;
// The first row starts this far below the heading rule, clear of its 2-point stroke.
constexpr double kGapBelowRule = 6;
constexpr double kPageNumberTop = 720;
constexpr double kPageNumberAreaHeight = 72;
constexpr const char* kWebAddress = "https://vexlo.app";

const CGRect kPageBounds = CGRect::make(0, 0, kPageWidth, kPageHeight);

std::string localized(std::string_view text) {
  return ns::Bundle::mainBundle().localizedString(text);
}

}  // namespace

std::optional<ns::Error> VXReportsGenerator::generatePDFReport(const std::string& path,
                                                               const ns::Value& format,
                                                               const ns::Value& columns,
                                                               const ns::Value& records) {
  ns::Error error;
  // The format is parsed before the output file is created, so a bad format returns its error and
  // leaves no file behind.
  auto reportFormat = VXReportFormat::parse(format, &error);
  if (!reportFormat) return error;

  ns::Error why;
  auto context = graphics::PDFContext::create(path, CGRect::make(0, 0, 612, 792), &why);
  if (!context) {
    // The message stays the engine's; the drawing library's reason goes with it.
    error = ns::Error::withMessage(VXErrorUnableToCreate, localized("Unable to generate."));
    error.userInfo.set(ns::NSLocalizedFailureReasonKey, why.localizedDescription());
    return error;
  }

  const UIFont titleFont = UIFont::fontWithName("Helvetica-Bold", 20);
  const UIFont cellFont = UIFont::fontWithName("Verdana", 14);
  const UIFont smallFont = UIFont::fontWithName("Verdana", 10);
  const auto wrap = NSLineBreakMode::ByWordWrapping;

  // This first page also receives the first rows: the row layout below starts counting pages at 1
  // and goes on drawing on this same page.
  context->beginPage(kPageBounds);
  // y is the running top of the header. Each block below adds its measured height to it, starting
  // from the top margin.
  double y = kTop;
  // The logo is optional. When the image is missing, nothing is drawn in its place, and the text
  // that follows is not moved.
  if (auto logo = VexloUtils::imageWithFileName("Vexlo")) {
    context->drawImage(*logo, CGRect::make(50, 50, 48, 48));
  }

  const std::string title = localized("Vexlo");
  // The title's measured height is what moves y down before the generation line is drawn.
  CGSize size = sizeForString(title, titleFont, kContentWidth, wrap);
  drawString(*context, title, {kHeaderX, y}, kTitleWidth, titleFont, wrap);

  // A formatter of the report's own: the shared one may be restyled by a screen meanwhile.
  ns::DateFormatter formatter;
  // Medium date and short time, with relative formatting off, so the line always shows an absolute
  // date rather than a relative word.
  formatter.setDateStyle(ns::DateFormatter::Style::Medium);
  formatter.setTimeStyle(ns::DateFormatter::Style::Short);
  formatter.setDoesRelativeDateFormatting(false);
  const std::string generated = ns::stringWithFormat(
      localized("This report was generated on %@ by using Vexlo - a new reports generation tweak "
                "for your iDevice."),
      formatter.stringFromDate(ns::Date::now()));
  // Wrapped rather than cut off: in a wide font the sentence is longer than one line.
  y += size.height;
  // The height is left unbounded, so the rectangle passed to drawString is tall enough for every
  // wrapped line of the sentence.
  size = sizeForString(generated, smallFont, CGSize{kContentWidth, graphics::CGFloatMax}, wrap);
  drawString(*context, generated, CGRect{{kHeaderX, y}, {kContentWidth, size.height}}, smallFont,
             wrap, NSTextAlignment::Left);

  y += size.height;
  const std::string visit = localized("For more information, please visit at");
  size = sizeForString(visit, smallFont, kContentWidth, wrap);
  drawString(*context, visit, {kHeaderX, y}, kContentWidth, smallFont, wrap);
  // The address goes right after the measured width of the "visit" text, on the same line, in
  // blue. The fill is set back to black straight after.
  context->setFillColor(UIColor::blueColor());
  drawString(*context, std::string(" ") + kWebAddress, {kHeaderX + size.width, y}, kContentWidth,
             smallFont, wrap);
  context->setFillColor(UIColor::blackColor());
  y += size.height + kGapAfterHeader;

  const UIFont headingFont = UIFont::fontWithName("Helvetica-Bold", 16);
  const ns::Array* headings = columns.array();
  // Columns are made for the larger of the field count and the heading count. So frames[i] exists
  // for every heading, and for every field read below.
  const std::vector<VXPDFColumn> frames =
      VXPDFColumns(reportFormat->fields, headings ? headings->size() : 0);
  if (headings) {
    for (size_t i = 0; i < headings->size(); ++i) {
      const std::string text = (*headings)[i].description();
      drawString(*context, text, {frames[i].x, y}, frames[i].width, headingFont, wrap);
      // After the loop, size holds the height of the last heading measured, and y advances by it.
      // With no headings, size keeps the address line's height.
      size = sizeForString(text, headingFont, kContentWidth, wrap);
    }
  }
  y += size.height;

  context->setStrokeColor(UIColor::darkGrayColor());
  context->setLineWidth(2);
  // The 2-point rule runs from x 45 to 712 under the headings. Rows start kGapBelowRule beneath
  // it.
  context->moveToPoint({45, y});
  context->addLineToPoint({712, y});
  context->strokePath();
  // Dark gray stays the fill colour for everything drawn after the rule.
  context->setFillColor(UIColor::darkGrayColor());

  // The date pattern is set after the generation line has been formatted with styles.
  VXReportDateText dates;
  // The maker's own width is only a fallback. Each take call below passes its column's width.
  VXPDFCellMaker cells(cellFont, kVXPDFColumnWidth, dates);
  // The page-number callback is this generator's drawPageNumber. The row layout calls it once for
  // each page that receives a cell.
  VXPDFRowLayout rows(*context, frames, y + kGapBelowRule,
                      [this](graphics::PDFContext& c, int64_t page) { drawPageNumber(c, page); });
  // Texts are shaped on the other cores while this thread reads the records and draws the rows
  // in order. Drawing is the longest part: a shaping thread on its core would only take turns
  // with it.
  int64_t written = 0;
  // One core is left to this drawing thread. hardware_concurrency can report 0, and max keeps at
  // least one worker: 8 cores give 7 workers, 0 or 1 give 1.
  VXPDFShaping shaping(cells, std::max(2u, std::thread::hardware_concurrency()) - 1);
  // draw is only called from add and finish, which run on this thread, so finishing cells
  // (thumbnails, cached layouts) and drawing rows stay on it. written counts the rows drawn, for
  // the progress tick.
  const VXPDFShaping::Draw draw = [&](VXPDFShaping::Row& row) {
    std::vector<VXPDFCell> finished;
    finished.reserve(row.size());
    for (VXPDFCellContent& content : row) finished.push_back(cells.finish(content));
    rows.addRow(std::move(finished));
    VXProgress::tick(++written);
  };
  ns::Error readError;
  const bool read = VXForEachRecord(
      records,
      [&](const ns::Dictionary& record) {
        VXPDFShaping::Row row;
        row.reserve(reportFormat->fields.size());
        // One content per field, in field order, so cell i lines up with column i. frames has at
        // least fields.size() entries.
        for (size_t i = 0; i < reportFormat->fields.size(); ++i) {
          const std::string& field = reportFormat->fields[i];
          // record.get returns null for a field the record lacks; take turns that into an empty
          // cell.
          row.push_back(cells.take(record, field, record.get(field), frames[i].width));
        }
        // Once a batch fills, add may draw earlier shaped batches before returning.
        shaping.add(std::move(row), draw);
        return true;
      },
      &readError);
  // Only a complete read drains the queued batches. On failure, leaving this scope destroys
  // shaping, which stops its workers and drops any batch not yet drawn.
  if (read) shaping.finish(draw);
  if (!read) {
    // The unfinished document is abandoned with its temporary file.
    VXLogError("Error while reading the records. Error: %@", readError.underlyingMessage());
    return readError;
  }

  // close writes out the document. Its error is returned as it is.
  if (!context->close(&error)) {
    VXLogError("Error while writing to file. Error: %@", error.localizedDescription());
    return error;
  }
  VXLogInfo("Writing data to file %@", path);
  return std::nullopt;
}

// The number is centred across the page width and placed at kPageNumberTop plus half its height.
// For example, a 14-point-wide number sits at x (762 − 14) / 2 = 374.
void VXReportsGenerator::drawPageNumber(graphics::PDFContext& context, int64_t pageNumber) {
  const std::string text = ns::stringWithFormat("%d", pageNumber);
  const UIFont font = UIFont::systemFontOfSize(12);
  // Measured with clipping, in an area the page width wide and kPageNumberAreaHeight tall, so a
  // number stays on a single line.
  CGSize size = sizeForString(text, font, CGSize{kPageWidth, kPageNumberAreaHeight},
                              NSLineBreakMode::ByClipping);
  drawString(context, text,
             CGRect::make((kPageWidth - size.width) / 2, kPageNumberTop + size.height / 2,
                          size.width, size.height),
             font);
}

// Overloads that pass straight to the graphics library. This one fixes word wrapping; the next two
// take the break mode from the caller.
CGSize VXReportsGenerator::sizeForString(const std::string& text, const UIFont& font,
                                         CGSize constrainedToSize) {
  return graphics::sizeWithFont(text, font, constrainedToSize, NSLineBreakMode::ByWordWrapping);
}

CGSize VXReportsGenerator::sizeForString(const std::string& text, const UIFont& font,
                                         CGSize constrainedToSize, NSLineBreakMode lineBreakMode) {
  return graphics::sizeWithFont(text, font, constrainedToSize, lineBreakMode);
}

CGSize VXReportsGenerator::sizeForString(const std::string& text, const UIFont& font,
                                         double forWidth, NSLineBreakMode lineBreakMode) {
  return graphics::sizeWithFont(text, font, forWidth, lineBreakMode);
}

// Draws from a point within a width, with the caller's break mode. The two overloads below draw
// within a rectangle instead.
void VXReportsGenerator::drawString(graphics::PDFContext& context, const std::string& text,
                                    CGPoint atPoint, double forWidth, const UIFont& font,
                                    NSLineBreakMode lineBreakMode) {
  graphics::drawAtPoint(context, text, atPoint, forWidth, font, lineBreakMode);
}

void VXReportsGenerator::drawString(graphics::PDFContext& context, const std::string& text,
                                    CGRect inRect, const UIFont& font) {
  // The short rectangle form always wraps words and aligns left.
  graphics::drawInRect(context, text, inRect, font, NSLineBreakMode::ByWordWrapping,
                       NSTextAlignment::Left);
}

void VXReportsGenerator::drawString(graphics::PDFContext& context, const std::string& text,
                                    CGRect inRect, const UIFont& font,
                                    NSLineBreakMode lineBreakMode, NSTextAlignment alignment) {
  graphics::drawInRect(context, text, inRect, font, lineBreakMode, alignment);
}
