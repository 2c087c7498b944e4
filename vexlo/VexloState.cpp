/*
 * Implements the selection rules over a Selection value, plus the process-wide instance that
 * withSelection guards. Every rule that starts a session or changes the mode replaces both GUID
 * sets before ticking anything, so no tick carries over from an earlier state. Select-all ticks
 * each editable item that has a GUID and was not unticked, and toggle moves one GUID between the
 * ticked and unticked sets. Positions are only derived on demand from the loaded items. The two
 * readers at the end take the lock themselves for callers that need only the mode.
 */
#include "vexlo/VexloState.h"

namespace vexlo_state {

std::mutex selectionLock;
Selection selection;  // guarded by selectionLock

namespace {

// Fresh sets, so nothing of an earlier session (or anybody else's set) is shared.
void newSets(Selection& s) {
  s.selectedItems = {};
  s.deSelectedItems = {};
}

void tickEditable(Selection& s, const Items& items) {
  for (const Item& item : items) {
    // The deSelectedItems test matters when loadedMore reruns this after earlier messages arrive;
    // after start and selectAll the set was just emptied, so it excludes nothing there.
    if (item.editable && !item.guid.empty() && !s.deSelectedItems.contains(item.guid))
      s.selectedItems.insert(item.guid);
  }
}

}  // namespace

void start(Selection& s, bool all, const Items& items) {
  // Bumped by start only; clear, selectAll and toggleAll leave the count alone.
  ++s.session;
  s.shouldUpdateNavBar = true;
  // A new session drops a gathering flag left by an earlier one, so Continue can be enabled again.
  s.gathering = false;
  newSets(s);
  s.selctionMode = all ? kSelectAll : kPicked;
  if (all) tickEditable(s, items);
}

void clear(Selection& s) {
  s.selctionMode = kOff;
  newSets(s);
}

void selectAll(Selection& s, const Items& items) {
  newSets(s);
  s.selctionMode = kSelectAll;
  tickEditable(s, items);
}

void deselectAll(Selection& s) {
  newSets(s);
  s.selctionMode = kPicked;
}

void toggleAll(Selection& s, const Items& items) {
  if (s.selctionMode == kSelectAll) {
    deselectAll(s);
  } else {
    selectAll(s, items);
  }
}

bool toggle(Selection& s, const std::string& guid) {
  if (guid.empty()) return false;
  // erase answers how many it removed: 1 means the GUID was ticked, so it moves to the unticked
  // set. E.g. in select-all, toggle("m3") leaves m3 only in deSelectedItems and answers false.
  if (s.selectedItems.erase(guid)) {
    s.deSelectedItems.insert(guid);
    return false;
  }
  s.deSelectedItems.erase(guid);
  s.selectedItems.insert(guid);
  return true;
}

void loadedMore(Selection& s, const Items& items) {
  // In picked mode newly loaded items stay unticked; only taps tick them.
  if (s.selctionMode == kSelectAll) tickEditable(s, items);
}

bool isTicked(const Selection& s, const std::string& guid) {
  return !guid.empty() && s.selectedItems.contains(guid);
}

std::vector<int64_t> tickedIndexes(const Selection& s, const Items& items) {
  std::vector<int64_t> indexes;
  for (size_t i = 0; i < items.size(); ++i) {
    if (isTicked(s, items[i].guid)) indexes.push_back(static_cast<int64_t>(i));
  }
  return indexes;
}

std::string toggleImageName(const Selection& s, const Items& items, bool moreToLoad) {
  // A single untick during the session shows "uncheck" at once, before anything is compared.
  if (!s.deSelectedItems.empty()) return "uncheck";
  // With messages still unloaded the loaded items cannot show that everything is ticked, so the
  // mode decides.
  if (moreToLoad) return s.selctionMode == kSelectAll ? "check" : "uncheck";
  // Everything is loaded: every selectable message must be ticked.
  std::set<std::string> selectable;
  for (const Item& item : items) {
    if (item.editable && !item.guid.empty()) selectable.insert(item.guid);
  }
  // A transcript whose items are all unselectable, e.g. only attachments, never shows "check".
  if (selectable.empty()) return "uncheck";
  for (const std::string& guid : selectable) {
    if (!s.selectedItems.contains(guid)) return "uncheck";
  }
  return "check";
}

bool continueEnabled(const Selection& s) {
  return s.selctionMode != kOff && !s.selectedItems.empty() && !s.gathering;
}

bool selectionModeIsOn() {
  return withSelection([](Selection& s) { return s.selctionMode != kOff; });
}

int64_t selectionMode() {
  return withSelection([](Selection& s) { return s.selctionMode; });
}

}  // namespace vexlo_state
