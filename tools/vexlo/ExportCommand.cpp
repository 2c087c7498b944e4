#include <algorithm>
#include <cerrno>

#include "libvexlo/VXProgress.h"
#include "libvexlo/VXReportsGenerator.h"
#include "libvexlo/VXReportsRecordSource.h"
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

// The conversation's records as the engine reads them, counted on the way: a conversation that
// gives no records fails as the Messages app does ("Unable to load messages.") and leaves no
// report behind.
class CountedRecords : public VXRecordSource {
 public:
  explicit CountedRecords(std::shared_ptr<VXRecordSource> inner) : inner_(std::move(inner)) {}
  bool forEachRecord(const Visitor& visit, ns::Error* error) override {
    count_ = 0;
    bool read = inner_->forEachRecord(
        [&](const ns::Dictionary& record) {
          ++count_;
          return visit(record);
        },
        error);
    empty_ = read && count_ == 0;
    if (empty_) {
      if (error) *error = ns::Error::withMessage(0, "Unable to load messages.");
      return false;
    }
    return read;
  }
  int64_t count() const { return count_; }
  // True when the conversation was read whole and gave no records.
  bool empty() const { return empty_; }

 private:
  std::shared_ptr<VXRecordSource> inner_;
  int64_t count_ = 0;
  bool empty_ = false;
};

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

std::optional<FileFormat> parseFileFormat(const std::string& text) {
  if (text == "text" || text == "txt") return FileFormat::Text;
  if (text == "csv") return FileFormat::CSV;
  if (text == "pdf") return FileFormat::PDF;
  return std::nullopt;
}

std::optional<SortOrder> parseOrder(const std::string& text) {
  if (text == "newest") return SortOrder::NewestFirst;
  if (text == "oldest") return SortOrder::OldestFirst;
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
  const FileFormat fileFormat = options.fileFormat.value_or(VexloUtils::defaultFileFormat());
  const SortOrder order = options.order.value_or(settings.msgDefaultDateSortOrder());

  Progress progress;
  // Counting costs a pass over the conversation: only for a bar someone sees.
  const int64_t total = progress.enabled() ? VexloUtils::totalMessageCount(*conversation) : 0;
  auto records = std::make_shared<CountedRecords>(
      VexloUtils::messageRecordSource(conversation, options.excludedGuids, order));

  // The name: the one given, or the conversation's name made free in the report folder. The
  // check here only saves the work; the report is put in place without replacing unless asked.
  std::string name;
  if (options.name) {
    name = *options.name;
    const std::string fileName = VexloUtils::reportFileName(name, fileFormat);
    if (!options.replace && VexloUtils::isFileAlreadyExists(fileName, AppType::Messages)) {
      return fail(alreadyExists(fileName));
    }
  } else if (options.replace) {
    // Replacing means the report of the default name, not a new one beside it.
    name = fileNameFor(conversation->displayName());
  } else {
    name = VexloUtils::defaultFileName(fileNameFor(conversation->displayName()), AppType::Messages,
                                       fileFormat);
  }

  // The database is read while the report is written: one step for both.
  const ReportRequest request =
      VXMessagesReportRequest(fileFormat, ns::Value(std::shared_ptr<ns::Object>(records)), name);
  progress.step("Writing the " + VXFileFormatName(fileFormat) + " report of \"" +
                    terminalSafe(conversation->displayName()) + "\"",
                total);
  std::string written;
  ns::Error failure;
  {
    VXProgress::Scope observe([&](int64_t done) { progress.advance(done); });
    VexloUtils::saveReport(
        request,
        options.replace ? VexloUtils::ReportSaving::Replace : VexloUtils::ReportSaving::CreateNew,
        [&](const std::string& path) { written = path; }, [&](const ns::Error& e) { failure = e; });
  }
  progress.done(std::to_string(records->count()) + " records");
  if (written.empty()) {
    if (records->empty()) return fail("Unable to load messages.");
    if (failure.domain == ns::NSPOSIXErrorDomain && failure.code == EEXIST) {
      return fail(alreadyExists(VexloUtils::reportFileName(name, fileFormat)));
    }
    return fail("the report could not be written: " + failureReason(failure));
  }
  std::printf("%s\n", terminalSafe(ns::FileManager::defaultManager().hostPath(written)).c_str());
  return kExitSuccess;
}

}  // namespace vexlo_cli
