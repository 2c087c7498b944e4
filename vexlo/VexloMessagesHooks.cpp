// Hooks that Messages gets on every system version: the transcript shows the tweak's ticks,
// balloons keep quiet in selection mode, loading earlier messages keeps the same messages
// ticked, and the back-swipe works in the Messages navigation controller.
#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UINavigationController.h"
#include "vexlo/Vexlo.h"
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloHooks.h"
#include "vexlo/VexloSelectionActions.h"
#include "vexlo/VexloState.h"
#include "vexlo/VexloTranscript.h"

namespace {

using namespace vexlo_hooks;
using objc::Args;
using objc::id;
using objc::IMP;

constexpr const char* kTranscript = "CKTranscriptCollectionViewController";
constexpr const char* kTransition = "_UINavigationInteractiveTransition";

// The previous implementations. Never destroyed: hooks stay for the life of the process, and a
// hooked method may still run on another thread while the process exits.
PreviousImplementation loadEarlierMessagesOriginal;
PreviousImplementation loadMoreButtonOriginal;
PreviousImplementation selectedItemsOriginal;
PreviousImplementation cellForItemOriginal;
PreviousImplementation isEditableOriginal;
PreviousImplementation showMenuOriginal;
PreviousImplementation shouldReceiveTouchOriginal;
PreviousImplementation simultaneousOriginal;
PreviousImplementation shouldBeginOriginal;

bool selectionActive() { return isVexloEnabledMessages() && vexlo_state::selectionModeIsOn(); }

// Counts the items around the previous implementation and reports both counts.
IMP countingLoadMore(IMP* original) {
  return [original](const id& self, std::string_view cmd, const Args& args) {
    if (!isVexloEnabledMessages()) return callOriginal(*original, self, cmd, args);
    const int64_t before = vexlo_transcript::itemCount(self);
    ns::Value result = callOriginal(*original, self, cmd, args);
    objc::send(self,
               "handleLoadMoreMessages:newCount:", {before, vexlo_transcript::itemCount(self)});
    return result;
  };
}

ns::Value cellForItem(const id& self, std::string_view cmd, const Args& args) {
  ns::Value cell = callOriginal(cellForItemOriginal, self, cmd, args);
  if (!isVexloEnabledMessages() || args.size() < 2) return cell;
  auto collectionView = objc::as<uikit::UICollectionView>(args[0]);
  auto cellView = objc::as<uikit::UICollectionViewCell>(cell);
  const int64_t row = vexlo_transcript::itemIndex(args[1]);
  if (!cellView || row < 0) return cell;
  const uikit::IndexPath path{0, row};
  const int64_t mode = vexlo_state::selectionMode();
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
  } else if (mode == vexlo_state::kOff && !objc::sendBool(self, "isEditing")) {
    cellView->setSelected(false);
    if (collectionView) collectionView->deselectItemAtIndexPath(path, false);
  }
  return cell;
}

ns::Value isEditableItem(const id& self, std::string_view cmd, const Args& args) {
  ns::Value answer = callOriginal(isEditableOriginal, self, cmd, args);
  if (!selectionActive() || args.size() < 2) return answer;
  const int64_t row = vexlo_transcript::itemIndex(args[1]);
  bool isAttachment = false;
  if (VexloUtils::isIOS_8()) {
    id item = vexlo_transcript::chatItemAt(self, row);
    isAttachment = item && item->isKindOfClass("CKAttachmentMessagePartChatItem");
  } else {
    isAttachment = vexlo_transcript::mediaObjectOf(self, row) != nullptr;
  }
  if (!isAttachment) return answer;
  objc::id media = vexlo_transcript::mediaObjectOf(self, row);
  return ns::Value(answer.boolValue() && objc::sendInteger(media, "mediaType") == 3);
}

// Lets the back-swipe begin in the Messages navigation controller whenever a screen lies below
// the top one and no push or pop is under way.
IMP backSwipe(IMP* original) {
  return [original](const id& self, std::string_view cmd, const Args& args) {
    ns::Value answer = callOriginal(*original, self, cmd, args);
    if (answer.boolValue()) return answer;
    id parent = objc::asObject(objc::valueForKeyPath(self, "_parent"));
    if (!parent || !parent->isKindOfClass("CKNavigationController")) return answer;
    auto navigation = objc::as<uikit::UINavigationController>(parent);
    if (!navigation || navigation->viewControllers().size() <= 1) return answer;
    auto top = navigation->topViewController();
    return ns::Value(top && top->isVisible());
  };
}

}  // namespace

void installCommonMessagesHooks() {
  add(kTranscript,
      "handleLoadMoreMessages:newCount:", [](const id& self, std::string_view, const Args& args) {
        if (args.size() == 2 && args[1].integerValue() > args[0].integerValue()) {
          vexlo_selection::loadedMore(self);
        }
        return ns::Value();
      });
  hook(kTranscript, "loadEarlierMessages", countingLoadMore(&loadEarlierMessagesOriginal),
       &loadEarlierMessagesOriginal);
  hook(kTranscript,
       "touchUpInsideHeaderCellLoadMoreButton:", countingLoadMore(&loadMoreButtonOriginal),
       &loadMoreButtonOriginal);
  hook(
      kTranscript, "selectedItems",
      [](const id& self, std::string_view cmd, const Args& args) {
        if (!selectionActive()) return callOriginal(selectedItemsOriginal, self, cmd, args);
        return vexlo_selection::tickedIndexSet(self);
      },
      &selectedItemsOriginal);
  hook(kTranscript, "collectionView:cellForItemAtIndexPath:", cellForItem, &cellForItemOriginal);
  hook(kTranscript, "collectionView:isEditableItemAtIndexPath:", isEditableItem,
       &isEditableOriginal);
  hook(
      "CKBalloonView", "showMenu",
      [](const id& self, std::string_view cmd, const Args& args) {
        if (selectionActive()) return ns::Value();
        return callOriginal(showMenuOriginal, self, cmd, args);
      },
      &showMenuOriginal);
  hook(kTransition, "gestureRecognizer:shouldReceiveTouch:", backSwipe(&shouldReceiveTouchOriginal),
       &shouldReceiveTouchOriginal);
  hook(kTransition, "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:",
       backSwipe(&simultaneousOriginal), &simultaneousOriginal);
  hook(kTransition, "gestureRecognizerShouldBegin:", backSwipe(&shouldBeginOriginal),
       &shouldBeginOriginal);
}
