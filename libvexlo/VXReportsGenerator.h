// The report engine: turns one report request into one file in the report folder.
//
// A request is a dictionary with "FILE_FORMAT" (0 CSV, 1 PDF, 2 Text), "APP_TYPE" (0 Messages,
// 1 Phone, 2 FaceTime), "COLUMNS", "RECORDS", "FILE_NAME" and "REPORT_FORMAT" (one entry: a line
// template such as "%@: %@ (%@)" mapped to a field list such as "Name,Text,Date"). Every key may
// be absent; the engine takes defaults and never changes the request.
//
// Threads: generateReport runs entirely on the calling thread and calls its blocks there. The
// writers reconfigure the process-wide date formatter, so one generation runs at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

namespace graphics {
class UIFont;
class PDFContext;
}  // namespace graphics

// File format codes and their names and extensions.
enum VXFileFormat : int64_t { VXFileFormatCSV = 0, VXFileFormatPDF = 1, VXFileFormatText = 2 };
// Application type codes.
enum VXAppType : int64_t { VXAppTypeMessages = 0, VXAppTypePhone = 1, VXAppTypeFaceTime = 2 };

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
  static std::string getDefaultFileName(const std::optional<std::string>& name, int64_t fileFormat);

  // Writes the report. Exactly one block is called (when given), before returning: success with
  // the written file's full device path, failure with an error value. Returns true exactly when
  // the file was written.
  bool generateReport(const ns::Dictionary& request, const SuccessBlock& success,
                      const FailureBlock& failure);
  bool generateReport(const ns::Dictionary& request);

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

// The extension of a file format code ("csv", "pdf", "txt"), or empty for an unknown code.
std::string VXFileExtensionForFormat(int64_t fileFormat);
// The display name of a file format code ("CSV", "PDF", "Text"), or empty.
std::string VXFileFormatName(int64_t fileFormat);
