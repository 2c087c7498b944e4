#include "vexlo/VexloSelectionActions.h"

#include "vexlo/VexloHooks.h"
#include "vexlo/VexloState.h"

namespace vexlo_selection {

using vexlo_state::Selection;

int64_t itemIndex(const ns::Value& indexPath) {
  for (const char* key : {"item", "row"}) {
    ns::Value index = objc::valueForKeyPath(indexPath, key);
    if (auto number = index.integer()) return *number;
  }
  return -1;
}

void itemSelected(int64_t index) {
  if (index < 0) return;
  vexlo_state::withSelection([index](Selection& s) {
    if (s.selctionMode == vexlo_state::kSelectAll) {
      s.deSelectedItems.erase(index);
    } else if (s.selctionMode == vexlo_state::kPicked) {
      s.selectedItems.insert(index);
    }
  });
}

void itemDeselected(int64_t index) {
  if (index < 0) return;
  vexlo_state::withSelection([index](Selection& s) {
    if (s.selctionMode == vexlo_state::kSelectAll) {
      s.deSelectedItems.insert(index);
    } else if (s.selctionMode == vexlo_state::kPicked) {
      s.selectedItems.erase(index);
    }
  });
}

void setEditingMode(bool editing, bool all) {
  vexlo_state::withSelection([&](Selection& s) {
    s.selctionMode = !editing ? vexlo_state::kOff
                     : all    ? vexlo_state::kSelectAll
                              : vexlo_state::kPicked;
    s.selectedItems.clear();
    s.deSelectedItems.clear();
    s.shouldUpdateNavBar = true;
  });
}

int64_t loadedItemCount(const objc::id& transcript) {
  ns::Value items = objc::valueForKeyPath(transcript, "chatItems");
  return items.array() ? static_cast<int64_t>(items.array()->size()) : 0;
}

objc::IMP countingLoadMore(objc::IMP* original) {
  return [original](const objc::id& self, std::string_view cmd, const objc::Args& args) {
    const int64_t before = loadedItemCount(self);
    ns::Value result = vexlo_hooks::callOriginal(*original, self, cmd, args);
    objc::send(self, "handleLoadMoreMessages:newCount:", {before, loadedItemCount(self)});
    return result;
  };
}

}  // namespace vexlo_selection
