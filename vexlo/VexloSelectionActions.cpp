/*
 * Carries out selection-mode actions for the transcript: starting a session, select-all and
 * deselect-all, ticking one item, and reading back the ticked indexes, the toggle image and the
 * Continue state. Shared state lives behind vexlo_state::withSelection, while transcript items are
 * read outside it and then handed in. The current screen is held weakly so that
 * followMessagesSwitch can end a session or restore the extension's button when the Messages
 * switch changes.
 */
#include "vexlo/VexloSelectionActions.h"

#include "platform/uikit/NSIndexSet.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UICollectionView.h"
#include "vexlo/Vexlo.h"
#include "vexlo/VexloSelectors.h"
#include "vexlo/VexloState.h"
#include "vexlo/VexloTranscript.h"

namespace vexlo_selection {

using vexlo_state::Selection;

void startSession(const objc::id& transcript, bool all) {
  // The mode comes first: which items are editable depends on it.
  vexlo_state::withSelection([all](Selection& s) {
    s.selctionMode = all ? vexlo_state::kSelectAll : vexlo_state::kPicked;
  });
  // Items are read between the two locked steps, outside the selection lock.
  const vexlo_state::Items items = vexlo_transcript::loadedItems(transcript);
  vexlo_state::withSelection([&](Selection& s) { vexlo_state::start(s, all, items); });
}

void toggleAll(const objc::id& transcript) {
  const bool all = vexlo_state::selectionMode() == vexlo_state::kSelectAll;
  // Select-all turns into deselect-all; any other mode, off included, selects all.
  if (all) {
    deselectAll();
  } else {
    selectAll(transcript);
  }
}

void selectAll(const objc::id& transcript) {
  vexlo_state::withSelection([](Selection& s) { s.selctionMode = vexlo_state::kSelectAll; });
  const vexlo_state::Items items = vexlo_transcript::loadedItems(transcript);
  vexlo_state::withSelection([&](Selection& s) { vexlo_state::selectAll(s, items); });
}

void deselectAll() {
  vexlo_state::withSelection([](Selection& s) { vexlo_state::deselectAll(s); });
}

// Only select-all extends to newly loaded items; a picked selection stays as ticked.
void loadedMore(const objc::id& transcript) {
  if (vexlo_state::selectionMode() != vexlo_state::kSelectAll) return;
  const vexlo_state::Items items = vexlo_transcript::loadedItems(transcript);
  vexlo_state::withSelection([&](Selection& s) { vexlo_state::loadedMore(s, items); });
}

ns::Value tickInSelectionMode(const substrate::Original& original, const objc::id& controller,
                              const objc::id& transcript, const ns::Value& indexPath) {
  // Outside the tweak's selection mode the host's own handling runs. Inside it the tap only ticks,
  // and the empty return keeps the host's handler from running.
  if (!isVexloEnabledMessages() || !vexlo_state::selectionModeIsOn()) return original();
  tick(transcript, indexPath);
  objc::send(controller, vexlo_sel::updateSelectButtonStatus);
  objc::send(controller, vexlo_sel::updateContinueButton);
  return {};
}

void tick(const objc::id& transcript, const ns::Value& indexPath) {
  // Collection paths use section 0 with the transcript's row.
  const int64_t row = vexlo_transcript::itemIndex(indexPath);
  const std::string guid = vexlo_transcript::guidAt(transcript, row);
  auto collectionView =
      objc::sendAs<uikit::UICollectionView>(transcript, uikit::sel::collectionView);
  const uikit::IndexPath path{0, row};
  // An item that cannot be ticked (an attachment other than a picture) stays as it was.
  bool ticked = false;
  // Only an editable item with a guid flips; the rest report their stored tick, so the view is set
  // to match.
  if (!guid.empty() && vexlo_transcript::isEditable(transcript, row)) {
    ticked = vexlo_state::withSelection([&](Selection& s) { return vexlo_state::toggle(s, guid); });
  } else {
    ticked =
        vexlo_state::withSelection([&](Selection& s) { return vexlo_state::isTicked(s, guid); });
  }
  if (!collectionView) return;
  if (ticked) {
    collectionView->selectItemAtIndexPath(path, false);
  } else {
    collectionView->deselectItemAtIndexPath(path, false);
  }
  // A visible cell is also marked directly, since nothing reloads here.
  if (auto cell = collectionView->cellForItemAtIndexPath(path)) cell->setSelected(ticked);
}

// Indexes come from tickedIndexes over the loaded items and are boxed as a mutable index set.
ns::Value tickedIndexSet(const objc::id& transcript) {
  const vexlo_state::Items items = vexlo_transcript::loadedItems(transcript);
  const std::vector<int64_t> indexes = vexlo_state::withSelection(
      [&](Selection& s) { return vexlo_state::tickedIndexes(s, items); });
  auto set = std::make_shared<uikit::NSMutableIndexSet>();
  for (int64_t index : indexes) set->addIndex(index);
  return objc::box(set);
}

std::string toggleImageName(const objc::id& transcript, const objc::id& conversation) {
  const vexlo_state::Items items = vexlo_transcript::loadedItems(transcript);
  const bool moreToLoad = vexlo_transcript::hasMoreToLoad(conversation);
  return vexlo_state::withSelection(
      [&](Selection& s) { return vexlo_state::toggleImageName(s, items, moreToLoad); });
}

bool continueEnabled() {
  return vexlo_state::withSelection([](Selection& s) { return vexlo_state::continueEnabled(s); });
}

void reload(const objc::id& transcript) {
  if (auto collectionView =
          objc::sendAs<uikit::UICollectionView>(transcript, uikit::sel::collectionView))
    collectionView->reloadData();
}

namespace {
objc::Weak<> currentScreenHolder;  // main thread only
}  // namespace

// Held weakly, so a closed screen is dropped rather than kept alive.
void setCurrentScreen(const objc::id& screen) { currentScreenHolder = screen; }
objc::id currentScreen() { return currentScreenHolder.get(); }

void followMessagesSwitch(bool enabled) {
  const objc::id screen = currentScreen();
  // Whether a session was running is read before clearing, and clearing happens only when the
  // switch turns off.
  const bool wasSelecting = vexlo_state::withSelection([enabled](Selection& s) {
    const bool on = s.selctionMode != vexlo_state::kOff;
    if (!enabled) vexlo_state::clear(s);
    return on;
  });
  // With no live screen, only the state changes.
  if (!screen) return;
  if (enabled) {
    // A running session keeps its controls as they are; otherwise the extension's button
    // comes back.
    if (!wasSelecting) objc::send(screen, vexlo_sel::updateNavigationButtons);
    return;
  }
  // The canvas edits through its chat controller; the older transcript controller itself.
  const bool canvas = screen->isKindOfClass("CKNavbarCanvasViewController");
  const objc::id editor = canvas ? objc::sendObject(screen, "delegate") : screen;
  // Editing is ended only for the tweak's own session; the host's own Edit is left alone.
  if (wasSelecting && objc::sendBool(editor, uikit::sel::isEditing)) {
    objc::send(editor, uikit::sel::setEditing, {false, true});
    reload(vexlo_transcript::transcriptOf(editor));
  }
  // Then the bar is rebuilt and the placement of the extension's button is updated.
  objc::send(screen, vexlo_sel::updateNaviagtionBarButtonItems);
  objc::send(screen, vexlo_sel::updateNavigationButtons);
}

}  // namespace vexlo_selection
