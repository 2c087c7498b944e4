#include "tools/vexlo/ReportAction.h"

#include <memory>
#include <optional>
#include <string>

#include "libvexlo/VXReportGenerationViewController.h"
#include "libvexlo/VexloUtilsHud.h"
#include "libvexlo/VexloUtilsMessages.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/chatkit/MessagesApplication.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/UINavigationController.h"
#include "tools/vexlo/AppActions.h"
#include "tools/vexlo/Conversations.h"

namespace vexlo_cli {

namespace {

// What gathering found, handed from the background queue to the main queue.
struct Gathered {
  ns::Dictionary request;
  bool hasAttachments = false;
  bool hasMultiMediaAttachments = false;
  bool empty = true;
  bool pushed = false;
};

bool reportAction(const std::string& argument, std::string* error) {
  auto navigation = ck::MessagesApplication::navigationController();
  if (!navigation) {
    *error = "report works in the Messages app only";
    return false;
  }
  if (argument.empty()) {
    *error = "report needs a conversation: its name, id or chat GUID";
    return false;
  }
  if (!checkMessageDatabase(error)) return false;
  auto conversation = findConversation(deviceConversations(), argument, error);
  if (!conversation) return false;

  // The select-all road: the progress display, the whole conversation read from the database on
  // the global queue, then the request handed to a new report screen.
  auto presenter = navigation->topViewController();
  VexloUtils::showHud(ns::Bundle::mainBundle().localizedString("Gathering data", ""),
                      std::string("Please wait..."), presenter);
  auto gathered = std::make_shared<Gathered>();
  dispatch::globalQueue().async([conversation, gathered] {
    VexloUtils::allMessagesForConversation(
        *conversation, {},
        [&](const ns::Array& records, bool hasAttachments, bool hasMultiMediaAttachments) {
          if (records.empty()) return;
          const int64_t fileFormat = VexloUtils::defaultFileFormat();
          gathered->request = ns::Dictionary{
              {"FILE_FORMAT", fileFormat},
              {"APP_TYPE", static_cast<int64_t>(0)},
              {"COLUMNS", ns::Array{"Name", "Text", "Date"}},
              {"RECORDS", records},
              {"FILE_NAME",
               VexloUtils::defaultFileName(conversation->displayName(), 0, fileFormat)}};
          gathered->hasAttachments = hasAttachments;
          gathered->hasMultiMediaAttachments = hasMultiMediaAttachments;
          gathered->empty = false;
        });
  });
  if (!settle()) {
    *error = "reading the conversation did not end in time";
    return false;
  }
  VexloUtils::hideHud([gathered, navigation] {
    if (gathered->empty) return;
    auto screen = std::make_shared<VXReportGenerationViewController>();
    screen->setHasAttachments(gathered->hasAttachments);
    screen->setHasMultiMediaAttachments(gathered->hasMultiMediaAttachments);
    screen->setSelectedRecords(gathered->request);
    screen->setAppType(0);
    navigation->pushViewController(screen, true);
    gathered->pushed = true;
  });
  if (!settle()) {
    *error = "the report screen did not settle in time";
    return false;
  }
  if (gathered->empty) {
    *error = "Unable to load messages.";
    return false;
  }
  if (!gathered->pushed) {
    *error = "the report screen could not be shown";
    return false;
  }
  return true;
}

}  // namespace

void registerReportAction() { registerAppAction("report", reportAction); }

}  // namespace vexlo_cli
