#include <algorithm>
#include <cerrno>

#include "libvexlo/VXProgress.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "libvexlo/VexloUtilsMessages.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "tools/vexlo/Commands.h"
#include "tools/vexlo/Conversations.h"
#include "tools/vexlo/Failure.h"
#include "tools/vexlo/PhoneDevice.h"
#include "tools/vexlo/Progress.h"
#include "tools/vexlo/TerminalText.h"

namespace vexlo_cli {

namespace {

// Orders records by date, oldest first for order 0 and newest first otherwise; records of the
// same date keep their order. Dates are read once, not per comparison.
void sortByDate(ns::Array& records, int64_t order) {
  auto& items = records.mutableItems();
  std::vector<std::pair<double, size_t>> keys(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const ns::Dictionary* record = items[i].dictionary();
    auto date = record ? (*record)["Date"].date() : std::nullopt;
    keys[i] = {date ? date->secondsSince1970 : 0.0, i};
  }
  std::stable_sort(keys.begin(), keys.end(), [order](const auto& a, const auto& b) {
    return order == 0 ? a.first < b.first : a.first > b.first;
  });
  std::vector<ns::Value> sorted;
  sorted.reserve(items.size());
  for (const auto& key : keys) sorted.push_back(std::move(items[key.second]));
  items = std::move(sorted);
}

std::string alreadyExists(const std::string& fileName) {
  return "a report named '" + fileName + "' already exists; give --replace to replace it";
}

bool isUsableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A conversation's name as a file name: a "/" would leave the report folder.
std::string fileNameFor(std::string displayName) {
  std::replace(displayName.begin(), displayName.end(), '/', '-');
  if (displayName.empty() || displayName == "." || displayName == "..")
    displayName = "Conversation";
  return displayName;
}

}  // namespace

std::optional<int64_t> parseFileFormat(const std::string& text) {
  if (text == "text" || text == "txt") return VXFileFormatText;
  if (text == "csv") return VXFileFormatCSV;
  if (text == "pdf") return VXFileFormatPDF;
  return std::nullopt;
}

std::optional<int64_t> parseOrder(const std::string& text) {
  if (text == "newest") return 1;
  if (text == "oldest") return 0;
  return std::nullopt;
}

int runExport(const std::string& folder, const ExportOptions& options) {
  std::string error;
  if (!startPhoneProcess(folder, device::kMessages, &error)) return fail(error);
  if (!checkMessageDatabase(&error)) return fail(error);
  if (options.name && !isUsableName(*options.name)) {
    return fail("a report name cannot be empty, '.', '..' or hold a '/': '" + *options.name + "'");
  }

  auto conversations = deviceConversations();
  auto conversation = findConversation(conversations, options.conversation, &error);
  if (!conversation) return fail(error);

  const VexloSettings& settings = VexloSettings::sharedSettings();
  const int64_t fileFormat = options.fileFormat.value_or(VexloUtils::defaultFileFormat());
  if (VXFileExtensionForFormat(fileFormat).empty()) {
    return fail("the default file format in the settings (" + std::to_string(fileFormat) +
                ") is not one of text, csv, pdf; give --format");
  }
  const int64_t order =
      options.order.value_or(static_cast<int64_t>(settings.msgDefaultDateSortOrder()));

  Progress progress;
  ns::Array records;
  {
    // The database sorts the whole conversation before the first row comes, so the bar moves
    // only once rows arrive.
    // Counting costs a pass over the conversation: only for a bar someone sees.
    progress.step("Reading messages of \"" + terminalSafe(conversation->displayName()) + "\"",
                  progress.enabled() ? VexloUtils::totalMessageCount(*conversation) : 0);
    VXProgress::Scope observe([&](int64_t rows) { progress.advance(rows); });
    VexloUtils::allMessagesForConversation(
        *conversation, options.excludedGuids,
        [&](const ns::Array& found, bool, bool) { records = found; });
    progress.done(std::to_string(records.size()) + " records");
  }
  if (records.empty()) return fail("Unable to load messages.");
  sortByDate(records, order);

  // The name: the one given, or the conversation's name made free in the report folder. The
  // check here only saves the work; the report is put in place without replacing unless asked.
  std::string name;
  if (options.name) {
    name = *options.name;
    const std::string fileName = VexloUtils::reportFileName(name, fileFormat);
    if (!options.replace && VexloUtils::isFileAlreadyExists(fileName, VXAppTypeMessages)) {
      return fail(alreadyExists(fileName));
    }
  } else {
    name = VexloUtils::defaultFileName(fileNameFor(conversation->displayName()), VXAppTypeMessages,
                                       fileFormat);
  }

  const size_t recordCount = records.size();
  ns::Dictionary request{{"FILE_FORMAT", fileFormat},
                         {"APP_TYPE", static_cast<int64_t>(VXAppTypeMessages)},
                         {"COLUMNS", ns::Array{"Name", "Text", "Date"}},
                         {"RECORDS", std::move(records)},
                         {"FILE_NAME", name}};
  progress.step("Writing the " + VXFileFormatName(fileFormat) + " report",
                static_cast<int64_t>(recordCount));
  std::string written;
  ns::Error failure;
  {
    VXProgress::Scope observe([&](int64_t done) { progress.advance(done); });
    VexloUtils::saveReport(
        request,
        options.replace ? VexloUtils::ReportSaving::Replace : VexloUtils::ReportSaving::CreateNew,
        [&](const std::string& path) { written = path; }, [&](const ns::Error& e) { failure = e; });
  }
  progress.done();
  if (written.empty()) {
    if (failure.domain == ns::NSPOSIXErrorDomain && failure.code == EEXIST) {
      return fail(alreadyExists(VexloUtils::reportFileName(name, fileFormat)));
    }
    return fail("the report could not be written: " + failureReason(failure));
  }
  std::printf("%s\n", terminalSafe(ns::FileManager::defaultManager().hostPath(written)).c_str());
  // The command ends here: a million records need not be taken apart one by one on the way out.
  static auto* keptUntilExit = new ns::Dictionary;
  *keptUntilExit = std::move(request);
  return kExitSuccess;
}

}  // namespace vexlo_cli
