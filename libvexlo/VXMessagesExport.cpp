/*
 * Turns a conversation into what the report screen needs: a usable base name, a request in the
 * settings' format with a free file name, the counted survey of the conversation, and a screen
 * configured with these.
 */
#include "libvexlo/VXMessagesExport.h"

#include "libvexlo/VXReportGenerationRules.h"
#include "libvexlo/VXReportGenerationViewController.h"
#include "libvexlo/VexloUtilsMessages.h"
#include "libvexlo/VexloUtilsStorage.h"

namespace {

// Returns "" for a name that stays unusable. Example: "..\\..\\etc/passwd" becomes
// "..-..-etc-passwd", loses its two leading dots and gives "-..-etc-passwd". The name ".." leaves
// nothing at all.
std::string usableName(std::string name) {
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == '\0') c = '-';
  }
  // Trimming runs both before and after the dots are stripped, so a blank left behind a leading
  // dot goes as well.
  name = VXTrimmedReportName(name);
  size_t dots = 0;
  while (dots < name.size() && name[dots] == '.') ++dots;
  name = VXTrimmedReportName(name.substr(dots));
  return VXReportNameProblem(name) ? std::string() : name;
}

}  // namespace

std::string VXReportBaseName(const std::string& conversationName,
                             const std::string& chatIdentifier) {
  // The chat identifier is tried only when the conversation name leaves nothing usable; "Messages"
  // is used when neither does.
  for (const std::string& candidate : {conversationName, chatIdentifier}) {
    std::string name = usableName(candidate);
    if (!name.empty()) return name;
  }
  return "Messages";
}

ReportRequest VXHandOffReportRequest(ns::Value records, const std::string& baseName) {
  // The format is read once, so the request and the free-name search both use the same one.
  const FileFormat fileFormat = VexloUtils::defaultFileFormat();
  return VXMessagesReportRequest(
      fileFormat, std::move(records),
      VexloUtils::defaultFileName(baseName, AppType::Messages, fileFormat));
}

std::optional<VXGatheredReport> VXGatherConversation(
    const std::shared_ptr<const ck::CKConversation>& conversation,
    const std::vector<std::string>& excludedGuids, const std::string& baseName) {
  auto survey = VexloUtils::surveyConversation(conversation, excludedGuids);
  // A failed survey and a survey with zero records both give nothing.
  if (!survey || survey->records->recordCount() == 0) return std::nullopt;
  return VXGatheredReport{
      VXHandOffReportRequest(ns::Value(std::shared_ptr<ns::Object>(survey->records)), baseName),
      survey->hasAttachments, survey->hasMultiMediaAttachments};
}

std::shared_ptr<VXReportGenerationViewController> VXMessagesReportScreen(
    const VXGatheredReport& gathered) {
  auto screen = std::make_shared<VXReportGenerationViewController>();
  screen->setHasAttachments(gathered.hasAttachments);
  screen->setHasMultiMediaAttachments(gathered.hasMultiMediaAttachments);
  screen->setSelectedRecords(gathered.request);
  screen->setAppType(AppType::Messages);
  return screen;
}
