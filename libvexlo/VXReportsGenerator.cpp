/*
 * Turns a report request into a file path and writer inputs, then hands them to the CSV, PDF or
 * Text writer. generateReport takes the line format or its default, validates a given file name or
 * builds one from the current time, and ensures the application's report folder exists. Only then
 * does it compute the path and call the writer for the format. Every early exit goes through one
 * helper that calls the failure block, and the success block receives the full path.
 */
#include "libvexlo/VXReportsGenerator.h"

#include <cmath>

#include "libvexlo/VXLog.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"

namespace {

std::string localized(std::string_view text) {
  return ns::Bundle::mainBundle().localizedString(text);
}

ns::Error engineError(int64_t code, std::string_view message) {
  return ns::Error::withMessage(code, localized(message));
}

// A file name stays inside the report folder: no separator, not "." or "..", not empty.
bool isSafeFileName(const std::string& name) {
  // Rejecting '/' and NUL keeps a given name from reaching outside the report folder or being cut
  // short.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The writers' form of the line format: one entry, the line template mapped to the field list.
ns::Value reportFormatValue(const LineFormat& format) {
  // For the Text default this yields {"%@: %@ (%@)": "Name,Text,Date"}.
  return ns::Dictionary{{format.lineTemplate, format.fieldList}};
}

// The writers' form of the headings: none for no columns.
ns::Value columnsValue(const std::vector<std::string>& columns) {
  // A null value, not an empty array, so a writer sees no headings at all.
  if (columns.empty()) return {};
  ns::Array headings;
  for (const std::string& column : columns) headings.push_back(column);
  return headings;
}

}  // namespace

VXReportsGenerator& VXReportsGenerator::sharedInstance() {
  // Allocated once and never deleted, so the reference stays valid for the life of the process.
  static VXReportsGenerator* instance = new VXReportsGenerator;
  return *instance;
}

std::string VXReportsGenerator::getDefaultFileName(const std::optional<std::string>& name,
                                                   FileFormat fileFormat) {
  // Whole seconds only: 12.9 seconds becomes "12".
  auto seconds = static_cast<int64_t>(std::floor(ns::Date::now().secondsSince1970));
  std::string time = std::to_string(seconds);
  std::string extension = VXFileExtensionForFormat(fileFormat);
  // Name "chat" with the Text format gives "chat_<seconds>.txt".
  if (name) return ns::stringWithFormat("%@_%@.%@", *name, time, extension);
  return ns::stringWithFormat("%@.%@", time, extension);
}

bool VXReportsGenerator::checkAndCreateReportsFolder(const std::string& folder) {
  if (VexloUtils::isFolderAlreadyExists(folder)) return true;
  return VexloUtils::createFolderAt(folder);
}

bool VXReportsGenerator::generateReport(const ReportRequest& request) {
  return generateReport(request, nullptr, nullptr);
}

bool VXReportsGenerator::generateReport(const ReportRequest& request, const SuccessBlock& success,
                                        const FailureBlock& failure) {
  // Every failure path returns through this, so the failure block runs at most once and only on a
  // false return.
  auto fail = [&](const ns::Error& error) {
    if (failure) failure(error);
    return false;
  };

  const FileFormat fileFormat = request.fileFormat;
  const ns::Value reportFormat =
      reportFormatValue(request.lineFormat.value_or(VXDefaultLineFormat(fileFormat)));

  std::string fileName;
  if (request.fileName) {
    fileName = *request.fileName;
    // Only a caller-given name is checked; a generated name is built from digits and an extension.
    if (!isSafeFileName(fileName)) {
      VXLogError("Invalid file name '%@' encountered.", fileName);
      return fail(engineError(VXErrorInvalidFileName, "Invalid file name."));
    }
  } else {
    fileName = getDefaultFileName(std::nullopt, fileFormat);
  }
  fileName = VexloUtils::reportFileName(fileName, fileFormat);

  const std::string folder = VexloUtils::defaultLocation(request.appType);
  if (!checkAndCreateReportsFolder(folder)) {
    return fail(engineError(VXErrorUnableToCreate, "Unable to create report folder."));
  }
  const std::string path = ns::appendingPathComponent(folder, fileName);

  VXLogInfo("Generating report at %@", path);
  VXLogInfo("Generating report for fileFormat %d", VXFileFormatCode(fileFormat));
  VXLogInfo("Generating report for appType %d", VXAppTypeCode(request.appType));
  VXLogInfo("Generating report for format %@", reportFormat);

  const ns::Value columns = columnsValue(request.columns);
  std::optional<ns::Error> error;
  // The writer's optional error decides the outcome; an empty result means the file was written.
  switch (fileFormat) {
    case FileFormat::CSV:
      error = generateCSVReport(path, reportFormat, columns, request.records);
      break;
    case FileFormat::PDF:
      error = generatePDFReport(path, reportFormat, columns, request.records);
      break;
    case FileFormat::Text:
      error = generateTextReport(path, reportFormat, columns, request.records);
      break;
  }
  if (error) return fail(*error);
  if (success) success(path);
  return true;
}
