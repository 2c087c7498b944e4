#include "libvexlo/VXReportsGenerator.h"

#include <cmath>

#include "libvexlo/VXLog.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"

namespace {

constexpr const char* kDefaultFieldList = "%@,%@,%@";

std::string localized(std::string_view text) {
  return ns::Bundle::mainBundle().localizedString(text);
}

ns::Error engineError(int64_t code, std::string_view message) {
  return ns::Error::withMessage(code, localized(message));
}

// The default report format of a code: its line template mapped to "Name,Text,Date".
ns::Value defaultReportFormat(int64_t fileFormat) {
  const char* lineTemplate = nullptr;
  switch (fileFormat) {
    case VXFileFormatCSV:
      lineTemplate = "%@,%@,%@";
      break;
    case VXFileFormatPDF:
      lineTemplate = "%@ %@ %@";
      break;
    case VXFileFormatText:
      lineTemplate = "%@: %@ (%@)";
      break;
    default:
      return {};
  }
  return ns::Dictionary{
      {lineTemplate, ns::stringWithFormat(kDefaultFieldList, "Name", "Text", "Date")}};
}

// A file name stays inside the report folder: no separator, not "." or "..", not empty.
bool isSafeFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

std::string VXFileFormatName(int64_t fileFormat) {
  switch (fileFormat) {
    case VXFileFormatCSV:
      return "CSV";
    case VXFileFormatPDF:
      return "PDF";
    case VXFileFormatText:
      return "Text";
    default:
      return {};
  }
}

std::string VXFileExtensionForFormat(int64_t fileFormat) {
  std::string name = VXFileFormatName(fileFormat);
  if (name == "CSV") return "csv";
  if (name == "PDF") return "pdf";
  if (name == "Text") return "txt";
  return {};
}

VXReportsGenerator& VXReportsGenerator::sharedInstance() {
  static VXReportsGenerator* instance = new VXReportsGenerator;
  return *instance;
}

std::string VXReportsGenerator::getDefaultFileName(const std::optional<std::string>& name,
                                                   int64_t fileFormat) {
  auto seconds = static_cast<int64_t>(std::floor(ns::Date::now().secondsSince1970));
  std::string time = std::to_string(seconds);
  std::string extension = VXFileExtensionForFormat(fileFormat);
  if (name) return ns::stringWithFormat("%@_%@.%@", *name, time, extension);
  return ns::stringWithFormat("%@.%@", time, extension);
}

bool VXReportsGenerator::checkAndCreateReportsFolder(const std::string& folder) {
  if (VexloUtils::isFolderAlreadyExists(folder)) return true;
  return VexloUtils::createFolderAt(folder);
}

bool VXReportsGenerator::generateReport(const ns::Dictionary& request) {
  return generateReport(request, nullptr, nullptr);
}

bool VXReportsGenerator::generateReport(const ns::Dictionary& request, const SuccessBlock& success,
                                        const FailureBlock& failure) {
  auto fail = [&](const ns::Error& error) {
    if (failure) failure(error);
    return false;
  };

  const ns::Value* formatCode = request.get("FILE_FORMAT");
  const int64_t fileFormat = formatCode ? formatCode->integerValue() : VXFileFormatPDF;
  const ns::Value* appTypeCode = request.get("APP_TYPE");
  const int64_t appType = appTypeCode ? appTypeCode->integerValue() : VXAppTypeMessages;
  const ns::Value* given = request.get("REPORT_FORMAT");
  const ns::Value reportFormat = given ? *given : defaultReportFormat(fileFormat);

  std::string fileName;
  if (const ns::Value* name = request.get("FILE_NAME")) {
    if (name->string()) {
      fileName = *name->string();
    } else if (name->isNumber()) {
      fileName = name->description();
    }
    if (!isSafeFileName(fileName)) {
      VXLogError("Invalid file name '%@' encountered.", *name);
      return fail(engineError(VXErrorInvalidFileName, "Invalid file name."));
    }
  } else {
    fileName = getDefaultFileName(std::nullopt, fileFormat);
  }
  fileName = VexloUtils::reportFileName(fileName, fileFormat);

  const std::string folder = VexloUtils::defaultLocation(appType);
  if (!checkAndCreateReportsFolder(folder)) {
    return fail(engineError(VXErrorUnableToCreate, "Unable to create report folder."));
  }
  const std::string path = ns::appendingPathComponent(folder, fileName);

  VXLogInfo("Generating report at %@", path);
  VXLogInfo("Generating report for fileFormat %d", fileFormat);
  VXLogInfo("Generating report for appType %d", appType);
  VXLogInfo("Generating report for format %@", reportFormat);

  const ns::Value& columns = request["COLUMNS"];
  const ns::Value& records = request["RECORDS"];
  std::optional<ns::Error> error;
  switch (fileFormat) {
    case VXFileFormatCSV:
      error = generateCSVReport(path, reportFormat, columns, records);
      break;
    case VXFileFormatPDF:
      error = generatePDFReport(path, reportFormat, columns, records);
      break;
    case VXFileFormatText:
      error = generateTextReport(path, reportFormat, columns, records);
      break;
    default:
      error = engineError(VXErrorInvalidReportFormat, "Invalid report format encountered.");
      break;
  }
  if (error) return fail(*error);
  if (success) success(path);
  return true;
}
