// Report storage: per-type folders, moving and copying reports, listings and free names.
//
// A folder listing maps each file extension to its entries, newest first; an entry holds "name",
// "path", NSFileCreationDate and NSFileSize. The temporary files of unfinished reports are never
// listed and never count as existing reports.
#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"

inline constexpr const char* NSFileCreationDate = "NSFileCreationDate";
inline constexpr const char* NSFileSize = "NSFileSize";

namespace VexloUtils {

// The report folder's subfolder for the type ("Messages", "Phone", "FaceTime", else "Default").
std::string appSpecificDefaultLocation(int64_t appType);
void createDefaultFolders();
// True when anything is at that name in the type's report folder.
bool isFileAlreadyExists(const std::string& fileName, int64_t appType);

// Move or copy every file (not folder) directly inside source into destination, which is created.
// The result is the outcome of the last file handled, false when there was none; nothing at the
// destination is overwritten.
bool moveFiles(const std::string& source, const std::string& destination);
bool copyFiles(const std::string& source, const std::string& destination);
bool moveDirectory(const std::string& source, const std::string& destination);

ns::Dictionary allGeneratedReports(int64_t appType, const std::string& directory);
ns::Dictionary allGeneratedReports(int64_t appType);
// Keyed by the application type code as a decimal string ("0", "1", "2").
ns::Dictionary allAppSpecificGeneratedReports(int64_t appType);
ns::Dictionary allGeneratedReports();

// The Messages default file format of the settings.
int64_t defaultFileFormat();
// The proposed base name, or "<name> - <n>" with the smallest n that is free in the report folder.
std::string defaultFileName(const std::string& name, int64_t appType, int64_t fileFormat);

// Application type names and host bundle identifiers, by code.
std::string appTypeName(int64_t appType);
std::string appTypeBundleIdentifier(int64_t appType);

}  // namespace VexloUtils
