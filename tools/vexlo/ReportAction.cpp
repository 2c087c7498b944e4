/*
 * Implements the `report` app action. It checks for the Messages navigation controller, the
 * argument and the message database, and finds the conversation. It then shows the progress
 * display while the whole conversation is gathered on the global queue. Once settle returns,
 * hideHud's completion pushes the report screen, and a second settle waits for that. The shared
 * Gathered record carries the gathered report and whether the push happened back to this function.
 */
#include "tools/vexlo/ReportAction.h"

#include <memory>
#include <optional>
#include <string>

#include "libvexlo/VXMessagesExport.h"
#include "libvexlo/VXReportGenerationViewController.h"
#include "libvexlo/VexloUtilsHud.h"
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
  // Left empty when gathering yields nothing; reportAction then fails with "Unable to load
  // messages."
  std::optional<VXGatheredReport> report;
  // Set only inside hideHud's completion, after the push, and read once the second settle has
  // returned.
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
  // Shared, so the background block and the hideHud completion each keep it alive for as long as
  // they run.
  auto gathered = std::make_shared<Gathered>();
  dispatch::globalQueue().async([conversation, gathered] {
    gathered->report = VXGatherConversation(
        conversation, {}, VXReportBaseName(conversation->displayName(), std::string()));
  });
  // settle must succeed before gathered->report is read, or the report could be read before the
  // background block wrote it.
  if (!settle()) {
    *error = "reading the conversation did not end in time";
    return false;
  }
  VexloUtils::hideHud([gathered, navigation] {
    if (!gathered->report) return;
    navigation->pushViewController(VXMessagesReportScreen(*gathered->report), true);
    gathered->pushed = true;
  });
  if (!settle()) {
    *error = "the report screen did not settle in time";
    return false;
  }
  // Checked only after hideHud, so a failed gathering still takes the progress display down before
  // the error is returned.
  if (!gathered->report) {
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
