// Hooks that Messages gets on every system version: the transcript shows the tweak's ticks,
// balloons keep quiet in selection mode, loading earlier messages keeps the same messages
// ticked, and the back-swipe works in the Messages navigation controller.
#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UINavigationController.h"
#include "vexlo/Vexlo.h"
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloHooks.h"
#include "vexlo/VexloSelectionActions.h"
#include "vexlo/VexloSelectors.h"
#include "vexlo/VexloState.h"
#include "vexlo/VexloTranscript.h"

namespace {

using namespace vexlo_hooks;
using objc::id;

// Host class names for the transcript and the navigation back-swipe transition.
constexpr const char* kTranscript = "CKTranscriptCollectionViewController";
constexpr const char* kTransition = "_UINavigationInteractiveTransition";

// The tweak is on for Messages and a selection mode is active.
bool selectionActive() { return isVexloEnabledMessages() && vexlo_state::selectionModeIsOn(); }

// Counts the items around the previous implementation and reports both counts.
ns::Value countingLoadMore(const Original& original, const id& self) {
  // With the tweak off, only the original runs and no counts are taken.
  if (!isVexloEnabledMessages()) return original();
  const int64_t before = vexlo_transcript::itemCount(self);
  ns::Value result = original();
  // Both counts go to the added handleLoadMoreMessages below. For example, 20 items before and 45
  // after triggers loadedMore; equal counts do nothing.
  objc::send(self, vexlo_sel::handleLoadMoreMessages, {before, vexlo_transcript::itemCount(self)});
  return result;
}

ns::Value cellForItem(const Original& original, const id& self, const objc::id& collection,
                      const ns::Value& indexPath) {
  // The host's cell comes first. The hook only adjusts its selected state.
  ns::Value cell = original();
  if (!isVexloEnabledMessages()) return cell;
  auto collectionView = objc::as<uikit::UICollectionView>(collection);
  auto cellView = objc::as<uikit::UICollectionViewCell>(cell);
  const int64_t row = vexlo_transcript::itemIndex(indexPath);
  // Cells of another kind and negative indexes are returned untouched.
  if (!cellView || row < 0) return cell;
  const uikit::IndexPath path{0, row};
  const int64_t mode = vexlo_state::selectionMode();
  // In a selection mode, balloon cells take their tick from the tweak's guids. The cell and the
  // collection view are set together so that they agree.
  if (mode != vexlo_state::kOff && cellView->isKindOfClass("CKTranscriptBalloonCell")) {
    const std::string guid = vexlo_transcript::guidAt(self, row);
    const bool ticked = vexlo_state::withSelection(
        [&](vexlo_state::Selection& s) { return vexlo_state::isTicked(s, guid); });
    cellView->setSelected(ticked);
    if (collectionView) {
      if (ticked) {
        collectionView->selectItemAtIndexPath(path, false);
      } else {
        collectionView->deselectItemAtIndexPath(path, false);
      }
    }
  } else if (mode == vexlo_state::kOff && !objc::sendBool(self, uikit::sel::isEditing)) {
    cellView->setSelected(false);
    if (collectionView) collectionView->deselectItemAtIndexPath(path, false);
  }
  return cell;
}

ns::Value isEditableItem(const Original& original, const id& self, const objc::id&,
                         const ns::Value& indexPath) {
  ns::Value answer = original();
  // Outside selection mode the host's answer stands.
  if (!selectionActive()) return answer;
  const int64_t row = vexlo_transcript::itemIndex(indexPath);
  bool isAttachment = false;
  // On system 8 an attachment is recognized by its chat item's class; later, by having a media
  // object.
  if (VexloUtils::isIOS_8()) {
    id item = vexlo_transcript::chatItemAt(self, row);
    isAttachment = item && item->isKindOfClass("CKAttachmentMessagePartChatItem");
  } else {
    isAttachment = vexlo_transcript::mediaObjectOf(self, row) != nullptr;
  }
  if (!isAttachment) return answer;
  objc::id media = vexlo_transcript::mediaObjectOf(self, row);
  // Attachments stay editable only if the host agrees and their media type is 3. Other items keep
  // the host's answer.
  return ns::Value(answer.boolValue() && objc::sendInteger(media, "mediaType") == 3);
}

// Lets the back-swipe begin in the Messages navigation controller whenever a screen lies below
// the top one and no push or pop is under way.
ns::Value backSwipe(const Original& original, const id& self) {
  ns::Value answer = original();
  // A yes from the host is kept. The hook can only turn a no into a yes.
  if (answer.boolValue()) return answer;
  id parent = objc::asObject(objc::valueForKeyPath(self, "_parent"));
  // Only the Messages navigation controller is widened; other parents keep the host's answer.
  if (!parent || !parent->isKindOfClass("CKNavigationController")) return answer;
  auto navigation = objc::as<uikit::UINavigationController>(parent);
  // With one screen or fewer, there is nothing to swipe back to.
  if (!navigation || navigation->viewControllers().size() <= 1) return answer;
  auto top = navigation->topViewController();
  // The answer depends on the top controller reporting itself visible.
  return ns::Value(top && top->isVisible());
}

}  // namespace

void installCommonMessagesHooks() {
  add(kTranscript, vexlo_sel::handleLoadMoreMessages,
      [](const id& self, int64_t before, int64_t after) {
        // Selection upkeep runs only when loading actually added items.
        if (after > before) vexlo_selection::loadedMore(self);
      });
  hook(kTranscript, "loadEarlierMessages", countingLoadMore);
  // The header's load-more button goes through the same counting as loadEarlierMessages.
  hook(kTranscript, "touchUpInsideHeaderCellLoadMoreButton:",
       [](const Original& original, const id& self, const objc::id& /*button*/) {
         return countingLoadMore(original, self);
       });
  hook(kTranscript, "selectedItems", [](const Original& original, const id& self) {
    if (!selectionActive()) return original();
    // In selection mode the selected items come from the tweak's ticks, not from the collection
    // view.
    return vexlo_selection::tickedIndexSet(self);
  });
  hook(kTranscript, uikit::sel::collectionViewCellForItemAtIndexPath, cellForItem);
  hook(kTranscript, vexlo_sel::collectionViewIsEditableItemAtIndexPath, isEditableItem);
  // In selection mode the balloon menu is skipped and an empty value is returned, so a long press
  // only ticks.
  hook("CKBalloonView", "showMenu", [](const Original& original, const id&) {
    if (selectionActive()) return ns::Value();
    return original();
  });
  // All three gesture-delegate callbacks share backSwipe and ignore the gesture and touch
  // arguments.
  hook(kTransition, uikit::sel::gestureRecognizerShouldReceiveTouch,
       [](const Original& original, const id& self, const objc::id&, const objc::id&) {
         return backSwipe(original, self);
       });
  hook(kTransition, uikit::sel::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer,
       [](const Original& original, const id& self, const objc::id&, const objc::id&) {
         return backSwipe(original, self);
       });
  hook(kTransition, uikit::sel::gestureRecognizerShouldBegin,
       [](const Original& original, const id& self, const objc::id&) {
         return backSwipe(original, self);
       });
}
