// Hooks that Messages gets on every system version: the transcript's selection follows the
// tweak's sets, balloons keep quiet in selection mode, and loading earlier messages keeps the
// same messages ticked.
#include "vexlo/VexloBootstrap.h"
#include "vexlo/VexloHooks.h"
#include "vexlo/VexloSelectionActions.h"
#include "vexlo/VexloState.h"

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

ns::Value selectionAsArray() {
  return vexlo_state::withSelection([](vexlo_state::Selection& s) {
    ns::Array indexes;
    for (int64_t index : s.selectedItems) indexes.push_back(index);
    return ns::Value(indexes);
  });
}

}  // namespace

void installCommonMessagesHooks() {
  add(kTranscript,
      "handleLoadMoreMessages:newCount:", [](const id&, std::string_view, const Args& args) {
        if (args.size() == 2)
          vexlo_state::shiftSelection(args[0].integerValue(), args[1].integerValue());
        return ns::Value();
      });
  hook(kTranscript, "loadEarlierMessages",
       vexlo_selection::countingLoadMore(&loadEarlierMessagesOriginal),
       &loadEarlierMessagesOriginal);
  hook(kTranscript, "touchUpInsideHeaderCellLoadMoreButton:",
       vexlo_selection::countingLoadMore(&loadMoreButtonOriginal), &loadMoreButtonOriginal);
  hook(
      kTranscript, "selectedItems",
      [](const id& self, std::string_view cmd, const Args& args) {
        if (vexlo_state::selectionModeIsOn()) return selectionAsArray();
        return callOriginal(selectedItemsOriginal, self, cmd, args);
      },
      &selectedItemsOriginal);
  hook(kTranscript, "collectionView:cellForItemAtIndexPath:", passThrough(&cellForItemOriginal),
       &cellForItemOriginal);
  hook(kTranscript, "collectionView:isEditableItemAtIndexPath:", passThrough(&isEditableOriginal),
       &isEditableOriginal);
  hook(
      "CKBalloonView", "showMenu",
      [](const id& self, std::string_view cmd, const Args& args) {
        if (vexlo_state::selectionModeIsOn()) return ns::Value();
        return callOriginal(showMenuOriginal, self, cmd, args);
      },
      &showMenuOriginal);
  hook(kTransition,
       "gestureRecognizer:shouldReceiveTouch:", passThrough(&shouldReceiveTouchOriginal),
       &shouldReceiveTouchOriginal);
  hook(kTransition, "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:",
       passThrough(&simultaneousOriginal), &simultaneousOriginal);
  hook(kTransition, "gestureRecognizerShouldBegin:", passThrough(&shouldBeginOriginal),
       &shouldBeginOriginal);
}
