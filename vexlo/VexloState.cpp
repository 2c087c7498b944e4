#include "vexlo/VexloState.h"

namespace vexlo_state {

std::mutex selectionLock;
Selection selection;  // guarded by selectionLock

bool selectionModeIsOn() {
  return withSelection([](Selection& s) { return s.selctionMode != kOff; });
}

void clearSelection() {
  withSelection([](Selection& s) {
    s.selctionMode = kOff;
    s.selectedItems.clear();
    s.deSelectedItems.clear();
  });
}

void shiftSelection(int64_t oldCount, int64_t newCount) {
  const int64_t inserted = newCount - oldCount;
  if (inserted <= 0) return;
  withSelection([inserted](Selection& s) {
    for (std::set<int64_t>* items : {&s.selectedItems, &s.deSelectedItems}) {
      std::set<int64_t> shifted;
      for (int64_t index : *items) shifted.insert(index + inserted);
      items->swap(shifted);
    }
  });
}

}  // namespace vexlo_state
