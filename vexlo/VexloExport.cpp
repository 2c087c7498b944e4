/*
 * Continue runs in three stages. On the main thread, takeSnapshot copies the mode, the picked
 * messages, the excluded guids, the conversation and the report name, and raises the gathering
 * flag. On the global queue, gather builds a report either from the whole conversation minus the
 * excluded guids or from the picked records. After the progress display hides, the main queue
 * either hands off the report or shows a load error. Every outcome lowers the gathering flag,
 * which admits one run at a time. The controller is held weakly, so a chat closed meanwhile ends
 * the run without a push.
 */
#include "vexlo/VexloExport.h"

#include <optional>
#include <string>
#include <vector>

#include "companion/KBUtils.h"
#include "libvexlo/VXLog.h"
#include "libvexlo/VXMessagesExport.h"
#include "libvexlo/VXReportGenerationViewController.h"
#include "libvexlo/VexloUtilsHud.h"
#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "vexlo/VexloRecords.h"
#include "vexlo/VexloState.h"
#include "vexlo/VexloTranscript.h"

namespace vexlo_export {

namespace {

// Everything the gathering step needs, copied on the main thread so that the background work
// never reads the transcript or the selection state while the interface changes them.
struct Snapshot {
  // The defaults mean "nothing to gather". They hold if the snapshot is never filled.
  int64_t mode = vexlo_state::kOff;
  std::vector<vexlo_records::PickedItem> picked;  // ascending item order
  std::vector<std::string> excludedGuids;
  std::shared_ptr<ck::CKConversation> conversation;
  std::string baseName;
  bool legacy = false;
  bool iOS8 = true;
};

Snapshot takeSnapshot(const objc::id& controller, bool legacy) {
  Snapshot snapshot;
  snapshot.legacy = legacy;
  // The system check is done here on the main thread and carried along, so the background step
  // reads no global state.
  snapshot.iOS8 = VexloUtils::isIOS_8();
  const objc::id transcript = vexlo_transcript::transcriptOf(controller);
  const ns::Value conversation = objc::send(controller, "conversation");
  snapshot.conversation = conversation.objectAs<ck::CKConversation>();
  const objc::id host = objc::asObject(conversation);
  const ns::Value name = objc::send(host, "name");
  const ns::Value identifier = objc::valueForKeyPath(host, "chat.chatIdentifier");
  // A missing name or chat identifier becomes an empty string rather than stopping the export.
  snapshot.baseName = VXReportBaseName(name.string() ? *name.string() : std::string(),
                                       identifier.string() ? *identifier.string() : std::string());

  const vexlo_state::Items items = vexlo_transcript::loadedItems(transcript);
  std::vector<int64_t> ticked;
  vexlo_state::withSelection([&](vexlo_state::Selection& s) {
    snapshot.mode = s.selctionMode;
    snapshot.excludedGuids.assign(s.deSelectedItems.begin(), s.deSelectedItems.end());
    ticked = vexlo_state::tickedIndexes(s, items);
    // The flag is raised only when something will be gathered. An Off run therefore never blocks a
    // later Continue.
    if (s.selctionMode != vexlo_state::kOff) s.gathering = true;
  });
  // Only picked mode needs the messages themselves. Select-all works from the conversation and the
  // excluded guids.
  if (snapshot.mode == vexlo_state::kPicked) {
    for (int64_t index : ticked) {
      objc::id message = vexlo_transcript::messageAt(transcript, index);
      if (!message) continue;  // the item went away meanwhile
      // Each message is paired with the media object at the same index, which may be null.
      snapshot.picked.push_back({message, vexlo_transcript::mediaObjectOf(transcript, index)});
    }
  }
  return snapshot;
}

// Gathering is over (whatever its outcome): Continue may run again.
void gatheringEnded(const objc::id& controller) {
  // Lowering the flag before the refresh lets the Continue button show that it can run again.
  vexlo_state::withSelection([](vexlo_state::Selection& s) { s.gathering = false; });
  objc::send(controller, "updateContinueButton");
}

void handOff(const objc::Weak<>& weakController, const VXGatheredReport& gathered, bool legacy) {
  objc::id controller = weakController.get();
  // The flag is lowered before the controller check, so a closed chat never leaves gathering stuck
  // on.
  vexlo_state::withSelection([](vexlo_state::Selection& s) { s.gathering = false; });
  if (!controller) return;
  // Leaving selection mode first, on every system: a second Continue must never export the
  // messages of this one.
  objc::send(controller, "clearSelection");
  // The older controller handles editing mode itself. The newer chat controller does so through
  // its navigation-bar canvas.
  if (legacy) {
    objc::send(controller, "setEditingMode:all:", {false, false});
  } else {
    objc::send(objc::sendObject(controller, "navbarCanvasViewController"),
               "setEditingMode:all:", {false, false});
  }
  auto screen = VXMessagesReportScreen(gathered);
  objc::send(objc::sendObject(controller, "navigationController"),
             "pushViewController:animated:", {objc::box(screen), true});
}

void showLoadError(const objc::Weak<>& weakController) {
  objc::id controller = weakController.get();
  // The flag is reset first, even if no alert can be shown afterwards.
  gatheringEnded(controller);
  const std::string title = KBUtils::localizedLabelFromUIKit("Error");
  const std::string message =
      ns::Bundle::mainBundle().localizedString("Unable to load messages.", "");
  const std::string close = KBUtils::localizedLabelFromUIKit("Close");
  // An alert controller is used where available. Without a view controller to present it, no alert
  // appears, but gathering has still ended. Otherwise the older alert view is shown.
  if (VexloUtils::hasAlertControllers()) {
    auto presenter = objc::as<uikit::UIViewController>(controller);
    if (!presenter) return;
    auto alert =
        uikit::UIAlertController::make(title, message, uikit::UIAlertControllerStyle::Alert);
    alert->addAction(uikit::UIAlertAction::make(close, uikit::UIAlertActionStyle::Cancel));
    presenter->presentViewController(alert, true);
  } else {
    auto alert = std::make_shared<uikit::UIAlertView>(title, message, nullptr, close,
                                                      std::vector<std::string>{});
    alert->show();
  }
}

void gather(const Snapshot& snapshot, const objc::Weak<>& weakController) {
  // With selection mode off there is nothing to gather. Only the display is hidden and the flag
  // reset.
  if (snapshot.mode == vexlo_state::kOff) {
    VexloUtils::hideHud([weakController] { gatheringEnded(weakController.get()); });
    return;
  }
  std::optional<VXGatheredReport> gathered;
  if (snapshot.mode == vexlo_state::kSelectAll) {
    // Select-all needs a conversation the message store can read. Without one, the run is logged
    // and ends as a load error.
    if (snapshot.conversation) {
      gathered =
          VXGatherConversation(snapshot.conversation, snapshot.excludedGuids, snapshot.baseName);
    } else {
      VXLogError("The conversation of the transcript is not one the message store can read.");
    }
  } else {
    vexlo_records::PickedRecords picked = vexlo_records::recordsForPickedItems(
        snapshot.picked, snapshot.iOS8, snapshot.conversation.get());
    // An empty record list, for example when every picked item vanished, is treated as a failure
    // and leads to the error alert.
    if (!picked.records.empty()) {
      gathered = VXGatheredReport{VXHandOffReportRequest(picked.records, snapshot.baseName),
                                  picked.hasAttachments, picked.hasMultiMediaAttachments};
    }
  }
  const bool legacy = snapshot.legacy;
  if (gathered) {
    // The report is copied into the callback, and the hand-off is queued on the main queue after
    // the display has gone.
    VexloUtils::hideHud([weakController, gathered = *gathered, legacy] {
      dispatch::mainQueue().async(
          [weakController, gathered, legacy] { handOff(weakController, gathered, legacy); });
    });
    return;
  }
  VexloUtils::hideHud([weakController, legacy] {
    // The delay is chosen when the display hides. On system 14 with the newer controller the alert
    // waits 1 second; otherwise it appears at once.
    dispatch::mainQueue().after(errorAlertDelay(legacy, VexloUtils::isIOS14()),
                                [weakController] { showLoadError(weakController); });
  });
}

}  // namespace

double errorAlertDelay(bool legacy, bool iOS14) {
  // The older controller never waits, whatever the system.
  if (legacy) return 0;
  return iOS14 ? 1.0 : 0;
}

void continueButtonClicked(const objc::id& controller, bool legacy) {
  const bool alreadyGathering =
      vexlo_state::withSelection([](vexlo_state::Selection& s) { return s.gathering; });
  // A second tap during a run returns without a snapshot, display or queued work.
  if (alreadyGathering) return;
  // The snapshot is made once and shared read-only with the background block, which never touches
  // the live transcript.
  auto snapshot = std::make_shared<const Snapshot>(takeSnapshot(controller, legacy));
  // Sent after the flag is raised, so the button can show the run in progress.
  objc::send(controller, "updateContinueButton");
  const objc::Weak<> weakController(controller);
  VexloUtils::showHud(ns::Bundle::mainBundle().localizedString("Gathering data", ""),
                      std::string("Please wait..."), objc::as<uikit::UIViewController>(controller));
  // Only the snapshot and the weak controller cross to the global queue.
  dispatch::globalQueue().async([snapshot, weakController] { gather(*snapshot, weakController); });
}

}  // namespace vexlo_export
