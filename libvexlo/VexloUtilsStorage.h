// Report storage: per-type folders, moving and copying reports, listings and free names.
//
// A folder listing maps each file extension to its entries, newest first; an entry holds "name",
// "path", NSFileCreationDate and NSFileSize. The temporary files of unfinished reports are never
// listed and never count as existing reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "libvexlo/VXReportRequest.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

inline constexpr const char* NSFileCreationDate = "NSFileCreationDate";
inline constexpr const char* NSFileSize = "NSFileSize";

namespace VexloUtils {

// The report folder's subfolder for the type ("Messages", "Phone", "FaceTime", else "Default").
std::string appSpecificDefaultLocation(int64_t appType);
void createDefaultFolders();
// True when anything is at that name in the type's report folder.
bool isFileAlreadyExists(const std::string& fileName, AppType appType);

// Move or copy every file (not folder) directly inside source into destination, which is created.
// The result is the outcome of the last file handled, false when there was none; nothing at the
// destination is overwritten.
bool moveFiles(const std::string& source, const std::string& destination);
bool copyFiles(const std::string& source, const std::string& destination);
bool moveDirectory(const std::string& source, const std::string& destination);

ns::Dictionary allGeneratedReports(AppType appType, const std::string& directory);
ns::Dictionary allGeneratedReports(AppType appType);
// Keyed by the application type code as a decimal string ("0", "1", "2").
ns::Dictionary allAppSpecificGeneratedReports(AppType appType);
ns::Dictionary allGeneratedReports();

// The Messages default file format of the settings.
FileFormat defaultFileFormat();
// The proposed base name, or "<name> - <n>" with the smallest n that is free in the report folder.
// A name that already ends in the format's extension is numbered before that extension.
std::string defaultFileName(const std::string& name, AppType appType, FileFormat fileFormat);

// The report's file name: the name, as valid UTF-8 (each invalid byte becomes U+FFFD), with the
// format's extension appended, unless it already ends in that extension (in any case). A dot
// elsewhere is part of the name ("Alice St. Clair" becomes "Alice St. Clair.txt"), and another
// format's extension gets this one added ("foo.csv" as PDF is "foo.csv.pdf").
std::string reportFileName(const std::string& name, FileFormat fileFormat);
// The name without the format's own extension, when it ends in it.
std::string baseNameForFormat(const std::string& name, FileFormat fileFormat);

// How a report meets an existing report of the same name.
enum class ReportSaving {
  CreateNew,  // an existing report stays and the save fails with EEXIST ("already exists")
  Replace,    // the new report replaces it in the same step that puts it in place
};

using ReportSuccess = std::function<void(const std::string& path)>;
using ReportFailure = std::function<void(const ns::Error& error)>;
// Writes the report of a request, as VXReportsGenerator::generateReport does (the default).
using ReportWriter = std::function<void(const ReportRequest& request, const ReportSuccess& success,
                                        const ReportFailure& failure)>;

// Generates the request's report and puts it in place in one step: the report is written (by
// `write`, given the request with a temporary name) in the report folder and then renamed to its
// name, so an earlier report of that name is never removed before the new one is complete, and
// of two processes creating the same name at once exactly one succeeds. The screen's "Replace"
// and `vexlo export --replace` both come here. Exactly one block is called, on the calling
// thread.
void saveReport(const ReportRequest& request, ReportSaving saving, const ReportSuccess& success,
                const ReportFailure& failure, const ReportWriter& write = {});

// Deletes a report as the reports manager does: removes the file at the device path (a folder is
// refused with EISDIR and stays with all it holds), logs "Error while deleting file %@. Error: %@"
// with the path when that fails, and on success announces the deletion system-wide
// ("com.kelbrin.VexloReportFileDeletedNotification"), so open report screens drop the report.
bool removeReport(const std::string& path, ns::Error* error = nullptr);

// Application type names and host bundle identifiers, by code (the keys of the listings above).
std::string appTypeName(int64_t appType);
std::string appTypeBundleIdentifier(int64_t appType);

}  // namespace VexloUtils
