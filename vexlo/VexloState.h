// The tweak's process-wide selection state in Messages. Changed by hooked interface methods on
// the main thread; the export's gathering step reads it from a background queue, so every access
// goes through the lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>

namespace vexlo_state {

enum SelectionMode : int64_t { kSelectAll = 1, kPicked = 2, kOff = 3 };

struct Selection {
  int64_t selctionMode = kOff;
  std::set<int64_t> selectedItems;    // ticked item indexes
  std::set<int64_t> deSelectedItems;  // unticked item indexes in select-all
  bool shouldUpdateNavBar = false;
};

// Runs `change` on the state under its lock and answers what it answers.
template <typename Change>
auto withSelection(Change change) {
  extern std::mutex selectionLock;
  extern Selection selection;
  std::lock_guard lock(selectionLock);
  return change(selection);
}

bool selectionModeIsOn();
// Leaves selection mode and empties both sets.
void clearSelection();
// Earlier messages were inserted above the loaded ones: every index moves down by the number of
// new items, so the same messages stay ticked.
void shiftSelection(int64_t oldCount, int64_t newCount);

}  // namespace vexlo_state
