// The report request: what one report is made of, as the report screen and `vexlo export` hand it
// to the engine (VXReportsGenerator::generateReport).
//
// The file format, the application and the date order are types here. Their numeric codes (file
// format 0 CSV, 1 PDF, 2 Text; application 0 Messages, 1 Phone, 2 FaceTime; sort order 0 oldest
// first, any other newest first) exist only where the settings file is read and written and in
// the log lines and texts that show them: the conversions below are for those edges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

enum class FileFormat { CSV, PDF, Text };
enum class AppType { Messages, Phone, FaceTime };
enum class SortOrder { OldestFirst, NewestFirst };

// A report's line format: the line template, in which each "%@" stands for one field's value
// ("%@: %@ (%@)"), and the field list, the record keys to output separated by "," with nothing
// trimmed ("Name,Text,Date").
struct LineFormat {
  std::string lineTemplate;
  std::string fieldList;
};

struct ReportRequest {
  FileFormat fileFormat = FileFormat::PDF;
  // Chooses the report folder.
  AppType appType = AppType::Messages;
  // Column headings in display order: the CSV header row and the PDF heading row (the Text
  // report has none). Empty: no heading row.
  std::vector<std::string> columns;
  // The rows, already in output order: an array of record dictionaries, or a VXRecordSource
  // carried as an object value (VXReportsRecordSource.h); null for none.
  ns::Value records;
  // The file name inside the report folder, with or without the format's extension; nothing
  // for a name made of the current time (VXReportsGenerator::getDefaultFileName).
  std::optional<std::string> fileName;
  // Nothing for the format's default (VXDefaultLineFormat).
  std::optional<LineFormat> lineFormat;
};

// The request of a Messages report: the given format, records and file name, the Messages
// application and the columns "Name", "Text", "Date". Both roads build their request here: the
// report screen the Messages app hands a selection to, and `vexlo export`.
ReportRequest VXMessagesReportRequest(FileFormat fileFormat, ns::Value records,
                                      std::string fileName);

// The line format a request without one gets: the format's template ("%@,%@,%@" CSV, "%@ %@ %@"
// PDF, "%@: %@ (%@)" Text) for the fields "Name,Text,Date".
LineFormat VXDefaultLineFormat(FileFormat fileFormat);

// The three formats in the order the report screen offers them, and the three applications.
inline constexpr FileFormat kVXFileFormats[] = {FileFormat::CSV, FileFormat::PDF, FileFormat::Text};
inline constexpr AppType kVXAppTypes[] = {AppType::Messages, AppType::Phone, AppType::FaceTime};

// "CSV", "PDF", "Text".
std::string VXFileFormatName(FileFormat fileFormat);
// "csv", "pdf", "txt".
std::string VXFileExtensionForFormat(FileFormat fileFormat);

// The codes of the settings file and the log lines.
int64_t VXFileFormatCode(FileFormat fileFormat);
// Nothing for a code other than 0, 1, 2.
std::optional<FileFormat> VXFileFormatFromCode(int64_t code);
int64_t VXAppTypeCode(AppType appType);
// Nothing for a code other than 0, 1, 2.
std::optional<AppType> VXAppTypeFromCode(int64_t code);
// 0 oldest first, 1 newest first.
int64_t VXSortOrderCode(SortOrder order);
// 0 oldest first, any other code newest first.
SortOrder VXSortOrderFromCode(int64_t code);
