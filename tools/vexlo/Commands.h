// The commands of `vexlo`. Each plays one process of the phone on the device folder and returns
// the exit status (0 success, 1 failure with one line on standard error, 2 usage error).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "libvexlo/VXReportRequest.h"

namespace vexlo_cli {

struct ExportOptions {
  std::string conversation;
  std::optional<FileFormat> fileFormat;  // nothing: the settings' default
  std::optional<SortOrder> order;        // nothing: the settings' default
  std::optional<std::string> name;
  std::vector<std::string> excludedGuids;
  bool replace = false;
};

// SpringBoard's start-up work: migration of old reports and settings provisioning. Modules of the
// device other than this installation's are skipped unless trustDeviceModules.
int runSpringBoard(const std::string& folder, bool trustDeviceModules = false);
// Messages: one line per conversation.
int runConversations(const std::string& folder, bool json);
// Messages: a whole conversation minus the excluded messages, as a report; prints its host path.
int runExport(const std::string& folder, const ExportOptions& options);
// Settings: the reports of every host application, or the removal of one.
int runReports(const std::string& folder, bool json);
int runDeleteReport(const std::string& folder, const std::string& name);
// Settings: the five settings, or a change of one as the settings pane makes it.
int runSettings(const std::string& folder, bool json);
int runSetSetting(const std::string& folder, const std::string& key, const std::string& value);
// The demo device: built when missing, then start-up work and the first conversation exported in
// the three formats, each by a process of its own.
int runDemo(const std::string& folder, int64_t generatedMessages);

// A phone's computer backup (plain, or encrypted with the password on the first line of
// passwordFile or asked on the terminal) restored into the device folder, which must not exist or
// be empty.
int runRestore(const std::string& folder, const std::string& backupFolder,
               const std::optional<std::string>& passwordFile);

// Parses "text", "csv", "pdf" / "newest", "oldest".
std::optional<FileFormat> parseFileFormat(const std::string& text);
std::optional<SortOrder> parseOrder(const std::string& text);

}  // namespace vexlo_cli
