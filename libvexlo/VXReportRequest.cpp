/*
 * Builds report requests and converts the file format, application and sort order enums to and
 * from the numeric codes used by the settings file and log lines. Each FromCode function scans its
 * type's constant list and returns the first type whose code matches.
 */
#include "libvexlo/VXReportRequest.h"

#include "platform/foundation/Format.h"

ReportRequest VXMessagesReportRequest(FileFormat fileFormat, ns::Value records,
                                      std::string fileName) {
  ReportRequest request;
  request.fileFormat = fileFormat;
  request.appType = AppType::Messages;
  request.columns = {"Name", "Text", "Date"};
  request.records = std::move(records);
  request.fileName = std::move(fileName);
  return request;
}

LineFormat VXDefaultLineFormat(FileFormat fileFormat) {
  // CSV keeps this comma template; PDF and Text replace it in the switch below.
  const char* lineTemplate = "%@,%@,%@";
  switch (fileFormat) {
    case FileFormat::CSV:
      break;
    case FileFormat::PDF:
      lineTemplate = "%@ %@ %@";
      break;
    case FileFormat::Text:
      lineTemplate = "%@: %@ (%@)";
      break;
  }
  // The field list is the same for every format; "%@,%@,%@" filled with the three names gives
  // "Name,Text,Date".
  return {lineTemplate, ns::stringWithFormat("%@,%@,%@", "Name", "Text", "Date")};
}

std::string VXFileFormatName(FileFormat fileFormat) {
  switch (fileFormat) {
    case FileFormat::CSV:
      return "CSV";
    case FileFormat::PDF:
      return "PDF";
    case FileFormat::Text:
      return "Text";
  }
  // Reached only for a value outside the three enumerators, which gets an empty name.
  return {};
}

std::string VXFileExtensionForFormat(FileFormat fileFormat) {
  switch (fileFormat) {
    case FileFormat::CSV:
      return "csv";
    case FileFormat::PDF:
      return "pdf";
    case FileFormat::Text:
      return "txt";
  }
  return {};
}

int64_t VXFileFormatCode(FileFormat fileFormat) {
  switch (fileFormat) {
    case FileFormat::CSV:
      return 0;
    case FileFormat::PDF:
      return 1;
    case FileFormat::Text:
      return 2;
  }
  return 0;
}

std::optional<FileFormat> VXFileFormatFromCode(int64_t code) {
  // Code 1 matches PDF; -1 or 3 matches nothing and yields nullopt.
  for (FileFormat format : kVXFileFormats) {
    if (VXFileFormatCode(format) == code) return format;
  }
  return std::nullopt;
}

int64_t VXAppTypeCode(AppType appType) {
  switch (appType) {
    case AppType::Messages:
      return 0;
    case AppType::Phone:
      return 1;
    case AppType::FaceTime:
      return 2;
  }
  return 0;
}

std::optional<AppType> VXAppTypeFromCode(int64_t code) {
  for (AppType type : kVXAppTypes) {
    if (VXAppTypeCode(type) == code) return type;
  }
  return std::nullopt;
}

int64_t VXSortOrderCode(SortOrder order) { return order == SortOrder::NewestFirst ? 1 : 0; }

// Only 0 reads as oldest first, so 1, 2 and -1 all read as newest first.
SortOrder VXSortOrderFromCode(int64_t code) {
  return code == 0 ? SortOrder::OldestFirst : SortOrder::NewestFirst;
}
