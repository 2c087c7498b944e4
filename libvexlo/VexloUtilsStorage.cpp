/*
 * Manages the per-type report folders on disk. It moves or copies the files of a folder, lists the
 * reports of a folder grouped by extension and sorted newest first, and proposes a free report
 * name. The listings skip temporary names, and so does the existence check, so unfinished reports
 * never show up or block a name. Two tables indexed by the type code (0 to 2) give names and host
 * bundle identifiers. A deleted report is announced through notify::post.
 */
#include "libvexlo/VexloUtilsStorage.h"

#include <algorithm>

#include "companion/KBUtils.h"
#include "libvexlo/VXLog.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/notify/Notify.h"

namespace VexloUtils {

namespace {

// Both tables are indexed by the application type code, so a position must match the code it
// stands for.
constexpr const char* kAppTypeNames[] = {"Messages", "Phone", "FaceTime"};
constexpr const char* kAppTypeBundleIdentifiers[] = {"com.apple.MobileSMS", "com.apple.mobilephone",
                                                     "com.apple.facetime"};

enum class Transfer { Move, Copy };

// Only plain files directly inside source are handled, and folders are skipped. The destination
// folder is created first, even when there is nothing to transfer. An unreadable source counts as
// empty. The result is overwritten on each file, so it reports the last file's outcome, and it
// stays false when no file was handled.
bool transferFiles(const std::string& source, const std::string& destination, Transfer transfer) {
  ns::FileManager& files = ns::FileManager::defaultManager();
  const auto names = files.contentsOfDirectory(source).value_or(std::vector<std::string>{});
  createFolderAt(destination);
  bool result = false;
  for (const std::string& name : names) {
    const std::string from = ns::appendingPathComponent(source, name);
    if (files.isDirectory(from)) continue;
    const std::string to = ns::appendingPathComponent(destination, name);
    VXLogLine("******* Moving file from %@ to %@", from, to);
    ns::Error error;
    result = transfer == Transfer::Move ? files.moveItem(from, to, &error)
                                        : files.copyItem(from, to, &error);
    if (!result) {
      VXLogError("Error while moving file from %@ to %@. Error: %@", from, to,
                 error.localizedDescription());
    }
  }
  return result;
}

}  // namespace

std::string appTypeName(int64_t appType) {
  // Codes outside 0 to 2 give an empty string instead of reading past the table.
  return appType >= 0 && appType < 3 ? kAppTypeNames[appType] : "";
}

std::string appTypeBundleIdentifier(int64_t appType) {
  return appType >= 0 && appType < 3 ? kAppTypeBundleIdentifiers[appType] : "";
}

std::string appSpecificDefaultLocation(int64_t appType) {
  // The report folder is the same for every type, a code of none included.
  const std::string root = defaultLocation(VXAppTypeFromCode(appType).value_or(AppType::Messages));
  // Casting to unsigned turns a negative code into a huge value, so a single comparison rejects
  // both negative and too-large codes. Such codes get the "Default" subfolder.
  if (static_cast<uint64_t>(appType) < 3)
    return ns::appendingPathComponent(root, kAppTypeNames[appType]);
  VXLogError("Invalid apptype supplied: %d", appType);
  return ns::appendingPathComponent(root, "Default");
}

void createDefaultFolders() {
  for (AppType appType : kVXAppTypes) {
    const std::string location = defaultLocation(appType);
    VXLogInfo("Creating default location at %@", location);
    createFolderAt(location);
  }
}

bool isFileAlreadyExists(const std::string& fileName, AppType appType) {
  // A temporary file name never counts as existing, so it can never push defaultFileName to
  // another number.
  if (ns::isTemporaryFileName(ns::lastPathComponent(fileName))) return false;
  return ns::FileManager::defaultManager().fileExists(
      ns::appendingPathComponent(defaultLocation(appType), fileName));
}

bool moveFiles(const std::string& source, const std::string& destination) {
  return transferFiles(source, destination, Transfer::Move);
}

bool copyFiles(const std::string& source, const std::string& destination) {
  return transferFiles(source, destination, Transfer::Copy);
}

bool moveDirectory(const std::string& source, const std::string& destination) {
  VXLogLine("******* Moving directory from %@ to %@", source, destination);
  ns::Error error;
  if (!ns::FileManager::defaultManager().moveItem(source, destination, &error)) {
    VXLogError("Error while moving file from %@ to %@. Error: %@", source, destination,
               error.localizedDescription());
    return false;
  }
  return true;
}

// The appType parameter is unused, and only the directory matters. A missing folder gives an empty
// dictionary plus a warning rather than an error.
ns::Dictionary allGeneratedReports(AppType /*appType*/, const std::string& directory) {
  ns::Dictionary result;
  if (!isFolderAlreadyExists(directory)) {
    VXLogWarning("Folder doesn't exists at: %@", directory);
    return result;
  }
  ns::FileManager& files = ns::FileManager::defaultManager();
  for (const std::string& name :
       files.contentsOfDirectory(directory).value_or(std::vector<std::string>{})) {
    // Temporary files of unfinished reports are left out of the listing.
    if (ns::isTemporaryFileName(name)) continue;
    const std::string extension = ns::pathExtension(name);
    ns::Dictionary entry{{"name", name}, {"path", ns::appendingPathComponent(directory, name)}};
    if (auto attributes = files.attributesOfItem(ns::stringWithFormat("%@/%@", directory, name))) {
      entry.set(NSFileCreationDate, attributes->creationDate);
      entry.set(NSFileSize, attributes->size);
    }
    // The extension's array is fetched, created if absent, extended and then set back, because the
    // fetched value is worked on apart from the dictionary.
    ns::Value entries = result[extension];
    if (!entries.array()) entries = ns::Array{};
    entries.mutableArray()->push_back(std::move(entry));
    result.set(extension, std::move(entries));
  }
  // Newest first; entries without a date go last.
  ns::Dictionary sorted;
  for (const auto& [extension, entries] : result) {
    std::vector<ns::Value> items(entries.array()->begin(), entries.array()->end());
    // Dated entries come before undated ones, and among dated entries the newer comes first. For
    // two undated entries the comparator returns false both ways, so stable_sort keeps their
    // listing order.
    std::stable_sort(items.begin(), items.end(), [](const ns::Value& a, const ns::Value& b) {
      auto da = (*a.dictionary())[NSFileCreationDate].date();
      auto db = (*b.dictionary())[NSFileCreationDate].date();
      if (!da || !db) return da.has_value() && !db.has_value();
      return *da > *db;
    });
    sorted.set(extension, ns::Array(std::move(items)));
  }
  return sorted;
}

ns::Dictionary allGeneratedReports(AppType appType) {
  return allGeneratedReports(appType, defaultLocation(appType));
}

ns::Dictionary allAppSpecificGeneratedReports(AppType appType) {
  const int64_t code = VXAppTypeCode(appType);
  VXLogInfo("Getting all reports for %d", code);
  return ns::Dictionary{{std::to_string(code), allGeneratedReports(appType)}};
}

// Unlike the other overloads, this one looks in each host application's data container under
// Library/Preferences/Vexlo. Types whose container cannot be found are simply left out of the
// result.
ns::Dictionary allGeneratedReports() {
  ns::Dictionary result;
  for (AppType appType : kVXAppTypes) {
    const int64_t code = VXAppTypeCode(appType);
    // The type code indexes the bundle identifier table directly, so every code in kVXAppTypes
    // must lie between 0 and 2.
    auto container = KBUtils::applicationDataContainerDirectory(kAppTypeBundleIdentifiers[code]);
    if (!container) continue;
    const std::string folder = *container + "/Library/Preferences/Vexlo";
    result.set(std::to_string(code), allGeneratedReports(appType, folder));
  }
  return result;
}

FileFormat defaultFileFormat() { return VexloSettings::sharedSettings().msgDefaultFileFormat(); }

// Numbering starts at 1 and stops at the first free name. For example, if "Alice St. Clair.txt"
// exists, the Text name is "Alice St. Clair - 1", while the CSV name stays "Alice St. Clair". If
// nothing exists, the loop never runs.
std::string defaultFileName(const std::string& name, AppType appType, FileFormat fileFormat) {
  const std::string base = baseNameForFormat(name, fileFormat);
  std::string candidate = base;
  for (int64_t counter = 1; isFileAlreadyExists(reportFileName(candidate, fileFormat), appType);
       ++counter) {
    candidate = ns::stringWithFormat("%@ - %d", base, counter);
  }
  return candidate;
}

// The error is copied out only when a pointer is given. The deletion notice is posted only after
// the file is actually removed.
bool removeReport(const std::string& path, ns::Error* error) {
  ns::Error failure;
  if (!ns::FileManager::defaultManager().removeFile(path, &failure)) {
    VXLogError("Error while deleting file %@. Error: %@", path, failure.localizedDescription());
    if (error) *error = failure;
    return false;
  }
  notify::post(kVexloReportFileDeletedNotification);
  return true;
}

}  // namespace VexloUtils
