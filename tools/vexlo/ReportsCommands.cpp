// The commands that play the reports manager of the Settings app.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "tools/vexlo/Commands.h"
#include "tools/vexlo/Failure.h"
#include "tools/vexlo/PhoneDevice.h"
#include "tools/vexlo/TerminalText.h"

namespace vexlo_cli {

namespace {

// One listed report: the host application's name and code, the report's file name, its device
// path, its size in bytes and its creation time in seconds since 1970.
struct Report {
  std::string application;
  int64_t appType = 0;
  std::string name;
  std::string path;  // device path
  int64_t size = 0;
  double created = 0;
};

// Every report of every host application, each application's newest first.
std::vector<Report> allReports() {
  std::vector<Report> reports;
  const ns::Dictionary listing = VexloUtils::allGeneratedReports();
  // Keys are application codes as decimal text, and each value maps file extensions to arrays of
  // file entries. std::stoll throws on a key that is not a number.
  for (const auto& [code, folderListing] : listing) {
    const int64_t appType = std::stoll(code);
    std::vector<Report> mine;
    for (const auto& [extension, entries] : *folderListing.dictionary()) {
      for (const ns::Value& value : *entries.array()) {
        const ns::Dictionary& entry = *value.dictionary();
        Report r{VexloUtils::appTypeName(appType),
                 appType,
                 *entry["name"].string(),
                 *entry["path"].string(),
                 entry[NSFileSize].integerValue(),
                 entry[NSFileCreationDate].date().value_or(ns::Date{}).secondsSince1970};
        mine.push_back(std::move(r));
      }
    }
    // Newest first within one application; being stable, the sort keeps the extension order for
    // equal times.
    std::stable_sort(mine.begin(), mine.end(),
                     [](const Report& a, const Report& b) { return a.created > b.created; });
    reports.insert(reports.end(), mine.begin(), mine.end());
  }
  // Groups by application code; stable, so each application's newest-first order from above
  // survives.
  std::stable_sort(reports.begin(), reports.end(),
                   [](const Report& a, const Report& b) { return a.appType < b.appType; });
  return reports;
}

std::string isoTime(double seconds) {
  // floor rather than truncation, so a time before 1970 such as -0.5 s shows as the second before,
  // -1.
  time_t t = static_cast<time_t>(std::floor(seconds));
  struct tm tm;
  localtime_r(&t, &tm);
  char text[40];
  // Formatted in the local time zone, as localtime_r gives it.
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

}  // namespace

int runReports(const std::string& folder, bool json) {
  std::string error;
  // Becomes the device::kPreferences process first, so the file manager maps device paths into the
  // folder.
  if (!startPhoneProcess(folder, device::kPreferences, &error)) return fail(error);
  const auto reports = allReports();
  const ns::FileManager& files = ns::FileManager::defaultManager();
  if (json) {
    nlohmann::json out = nlohmann::json::object();
    // The three applications always appear, with empty arrays when they have no reports; a report
    // of any other application adds its own key.
    for (const char* application : {"Messages", "Phone", "FaceTime"})
      out[application] = nlohmann::json::array();
    for (const auto& r : reports) {
      out[r.application].push_back({{"name", r.name},
                                    {"size", r.size},
                                    {"created", isoTime(r.created)},
                                    {"path", files.hostPath(r.path)}});
    }
    // Device text may hold invalid UTF-8: it is replaced, never a reason to stop.
    std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    return kExitSuccess;
  }
  std::string current;
  for (const auto& r : reports) {
    if (r.application != current) {
      // A blank line separates application groups, but none precedes the first.
      std::printf("%s%s\n", current.empty() ? "" : "\n", r.application.c_str());
      current = r.application;
    }
    // Names and paths pass through terminalSafe before reaching the terminal; the JSON output uses
    // the dump's replace handler instead.
    std::printf("  %-40s %10lld  %s  %s\n", terminalSafe(r.name).c_str(),
                static_cast<long long>(r.size), isoTime(r.created).c_str(),
                terminalSafe(files.hostPath(r.path)).c_str());
  }
  if (reports.empty()) std::printf("No reports.\n");
  return kExitSuccess;
}

int runDeleteReport(const std::string& folder, const std::string& name) {
  std::string error;
  if (!startPhoneProcess(folder, device::kPreferences, &error)) return fail(error);
  std::vector<Report> matches;
  for (const auto& r : allReports()) {
    // Names are matched exactly across every application, so the same name in two applications is
    // refused below and neither report is deleted.
    if (r.name == name) matches.push_back(r);
  }
  if (matches.empty()) return fail("no report named '" + name + "'; 'vexlo reports' lists them");
  if (matches.size() > 1) return fail("several applications have a report named '" + name + "'");

  // The user deletes the row; the reports manager's own removal deletes the file and announces it.
  ns::Error removal;
  if (!VexloUtils::removeReport(matches.front().path, &removal)) {
    // EISDIR means the path names a folder; the removal then left it in place.
    if (removal.code == EISDIR)
      return fail("'" + name + "' is a folder, not a report; nothing was deleted");
    return fail("cannot remove '" + name + "': " + removal.localizedDescription());
  }
  return kExitSuccess;
}

}  // namespace vexlo_cli
