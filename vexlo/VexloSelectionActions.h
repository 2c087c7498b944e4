// Selection bookkeeping shared by the transcript hooks of every system version.
#pragma once

#include "platform/runtime/Runtime.h"

namespace vexlo_selection {

// The item index of an index path argument ("item", else "row"); -1 for none.
int64_t itemIndex(const ns::Value& indexPath);

// A ticked item: picked mode adds it, select-all takes it off the unticked set.
void itemSelected(int64_t index);
// An unticked item: picked mode removes it, select-all adds it to the unticked set.
void itemDeselected(int64_t index);

// Enters selection mode (select-all or picked) or leaves it, starting with empty sets.
void setEditingMode(bool editing, bool all);

// The number of chat items a transcript controller has loaded.
int64_t loadedItemCount(const objc::id& transcript);

// The replacement of a load-more method: counts the items around the previous implementation and
// tells the controller how many there were before and after.
objc::IMP countingLoadMore(objc::IMP* original);

}  // namespace vexlo_selection
