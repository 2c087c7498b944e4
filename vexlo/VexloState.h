// The tweak's selection state in Messages: which messages of the open transcript are ticked.
//
// Ticks are kept by message GUID, never by position: loading earlier messages, a deleted or an
// inserted message moves positions, and a position-keyed tick would then export another message.
// Positions (the transcript's item indexes) are worked out from the loaded items when they are
// needed. Every selection session starts with sets of its own.
//
// The rules are free functions over a Selection value, so they can be tested without a host.
// The process-wide instance is changed by hooked interface methods on the main thread and read by
// the export's gathering step; every access goes through withSelection's lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vexlo_state {

enum SelectionMode : int64_t { kSelectAll = 1, kPicked = 2, kOff = 3 };

// One loaded item of the transcript, in transcript order: its message's GUID (empty when the
// item has none) and whether it can be ticked in selection mode.
struct Item {
  std::string guid;
  bool editable = false;
};
using Items = std::vector<Item>;

struct Selection {
  int64_t selctionMode = kOff;
  std::set<std::string> selectedItems;    // GUIDs of the ticked messages
  std::set<std::string> deSelectedItems;  // GUIDs of the messages unticked during the session
  bool shouldUpdateNavBar = false;
  bool gathering = false;  // a Continue's gathering runs: no second one
  uint64_t session = 0;    // counts selection sessions
};

// Enters selection mode: select-all ticks every editable loaded item, picked ticks nothing.
void start(Selection& s, bool all, const Items& items);
// Leaves selection mode with empty sets.
void clear(Selection& s);
// Ticks every editable loaded item (select-all) or nothing (picked), starting from empty sets;
// the mode becomes the one it implies.
void selectAll(Selection& s, const Items& items);
void deselectAll(Selection& s);
// The select-all toggle: select-all becomes picked with nothing ticked, anything else select-all.
void toggleAll(Selection& s, const Items& items);
// A tap on the item with that GUID: a ticked item becomes unticked (remembered as unticked),
// any other one ticked. Answers whether it is ticked now. An empty GUID changes nothing.
bool toggle(Selection& s, const std::string& guid);
// Earlier messages were loaded: in select-all they are ticked too, except those unticked.
void loadedMore(Selection& s, const Items& items);

bool isTicked(const Selection& s, const std::string& guid);
// The positions of the ticked items among the loaded ones, ascending.
std::vector<int64_t> tickedIndexes(const Selection& s, const Items& items);

// The select-all toggle's picture: "check" when everything is ticked, else "uncheck".
// Messages are compared with messages: the ticked messages against the selectable ones.
// moreToLoad: the conversation has messages the transcript has not loaded.
std::string toggleImageName(const Selection& s, const Items& items, bool moreToLoad);
// "Continue" is enabled: selection mode on, something ticked, no gathering running.
bool continueEnabled(const Selection& s);

// Runs `change` on the process's state under its lock and answers what it answers.
template <typename Change>
auto withSelection(Change change) {
  extern std::mutex selectionLock;
  extern Selection selection;
  std::lock_guard lock(selectionLock);
  return change(selection);
}

bool selectionModeIsOn();
int64_t selectionMode();

}  // namespace vexlo_state
