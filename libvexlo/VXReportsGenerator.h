// The report engine: turns one report request into one file in the report folder.
//
// The request (VXReportRequest.h) names the format, the application whose report folder takes
// the file, the columns, the records, the file name and the line format; the engine takes the
// defaults there and never changes the request.
//
// Threads: generateReport runs entirely on the calling thread and calls its blocks there. The
// writers reconfigure the process-wide date formatter, so one generation runs at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "libvexlo/VXReportRequest.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

namespace graphics {
class UIFont;
class PDFContext;
}  // namespace graphics

// Error codes of the engine.
inline constexpr int64_t VXErrorInvalidReportFormat = 1212;
inline constexpr int64_t VXErrorUnableToCreate = 1213;
inline constexpr int64_t VXErrorInvalidFileName = 1214;

class VXReportsGenerator {
 public:
  using SuccessBlock = std::function<void(const std::string& path)>;
  using FailureBlock = std::function<void(const ns::Error& error)>;

  // The one generator of the process, created on first use.
  static VXReportsGenerator& sharedInstance();

  // "<name>_<seconds since 1970>.<ext>", or "<seconds>.<ext>" without a name.
  static std::string getDefaultFileName(const std::optional<std::string>& name,
                                        FileFormat fileFormat);

  // Writes the report. Exactly one block is called (when given), before returning: success with
  // the written file's full device path, failure with an error value. Returns true exactly when
  // the file was written.
  bool generateReport(const ReportRequest& request, const SuccessBlock& success,
                      const FailureBlock& failure);
  bool generateReport(const ReportRequest& request);

  // The writers: each takes the full device path, the report format (must be a dictionary), the
  // column headings and the records (absent values as null) and returns an error or nothing.
  // The file is written to a temporary file and renamed over the path only when complete.
  std::optional<ns::Error> generateTextReport(const std::string& path, const ns::Value& format,
                                              const ns::Value& columns, const ns::Value& records);
  std::optional<ns::Error> generateCSVReport(const std::string& path, const ns::Value& format,
                                             const ns::Value& columns, const ns::Value& records);
  std::optional<ns::Error> generatePDFReport(const std::string& path, const ns::Value& format,
                                             const ns::Value& columns, const ns::Value& records);

  // True when the folder exists afterwards.
  bool checkAndCreateReportsFolder(const std::string& folder);

  // Text measuring and drawing with a font, for the PDF writer. Line-break mode 0 wraps at word
  // boundaries, 2 clips; sizes are in points.
  graphics::CGSize sizeForString(const std::string& text, const graphics::UIFont& font,
                                 graphics::CGSize constrainedToSize);
  graphics::CGSize sizeForString(const std::string& text, const graphics::UIFont& font,
                                 graphics::CGSize constrainedToSize,
                                 graphics::NSLineBreakMode lineBreakMode);
  graphics::CGSize sizeForString(const std::string& text, const graphics::UIFont& font,
                                 double forWidth, graphics::NSLineBreakMode lineBreakMode);
  void drawString(graphics::PDFContext& context, const std::string& text, graphics::CGPoint atPoint,
                  double forWidth, const graphics::UIFont& font,
                  graphics::NSLineBreakMode lineBreakMode);
  void drawString(graphics::PDFContext& context, const std::string& text, graphics::CGRect inRect,
                  const graphics::UIFont& font);
  void drawString(graphics::PDFContext& context, const std::string& text, graphics::CGRect inRect,
                  const graphics::UIFont& font, graphics::NSLineBreakMode lineBreakMode,
                  graphics::NSTextAlignment alignment);

  // Draws the page number centred near the foot of the current page.
  void drawPageNumber(graphics::PDFContext& context, int64_t pageNumber);

 private:
  VXReportsGenerator() = default;
};
