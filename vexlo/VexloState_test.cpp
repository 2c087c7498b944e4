#include "vexlo/VexloState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace vexlo_state;

// Items "m0".."m<n-1>"; the listed positions are attachments that cannot be ticked.
Items itemsOf(int count, std::initializer_list<int> notEditable = {}, int firstNumber = 0) {
  Items items;
  for (int i = 0; i < count; ++i) {
    bool editable = true;
    for (int n : notEditable) editable = editable && n != i;
    items.push_back({"m" + std::to_string(firstNumber + i), editable});
  }
  return items;
}

std::vector<int64_t> ticked(const Selection& s, const Items& items) {
  return tickedIndexes(s, items);
}

TEST(VexloSelection, SelectAllTicksEditableItemsAndUntickingMovesThemAside) {
  Selection s;
  const Items items = itemsOf(120, {5});
  start(s, true, items);
  EXPECT_EQ(s.selctionMode, kSelectAll);
  EXPECT_EQ(s.selectedItems.size(), 119u);
  EXPECT_FALSE(toggle(s, "m3"));
  EXPECT_FALSE(toggle(s, "m7"));
  EXPECT_EQ(s.selectedItems.size(), 117u);
  EXPECT_EQ(s.deSelectedItems, (std::set<std::string>{"m3", "m7"}));
  for (const std::string& guid : s.deSelectedItems) EXPECT_FALSE(s.selectedItems.contains(guid));
  EXPECT_TRUE(continueEnabled(s));
  EXPECT_EQ(toggleImageName(s, items, false), "uncheck");
  // Ticking again takes it off the unticked set.
  EXPECT_TRUE(toggle(s, "m3"));
  EXPECT_EQ(s.deSelectedItems, (std::set<std::string>{"m7"}));
}

TEST(VexloSelection, TicksStayOnTheSameMessagesWhenPositionsMove) {
  // Picked: items 0 and 4 ticked, then 10 earlier messages arrive above them.
  Selection picked;
  start(picked, false, itemsOf(20));
  toggle(picked, "m0");
  toggle(picked, "m4");
  Items afterLoad = itemsOf(10, {}, 100);
  for (const Item& item : itemsOf(20)) afterLoad.push_back(item);
  loadedMore(picked, afterLoad);
  EXPECT_EQ(ticked(picked, afterLoad), (std::vector<int64_t>{10, 14}));

  // Select-all with 3 and 7 unticked: 50 earlier messages are ticked too, the two stay out.
  Selection all;
  start(all, true, itemsOf(120));
  toggle(all, "m3");
  toggle(all, "m7");
  Items longer = itemsOf(50, {}, 1000);
  for (const Item& item : itemsOf(120)) longer.push_back(item);
  loadedMore(all, longer);
  std::vector<int64_t> expected;
  for (int64_t i = 0; i < 170; ++i) {
    if (i != 53 && i != 57) expected.push_back(i);
  }
  EXPECT_EQ(ticked(all, longer), expected);

  // A message deleted above the ticks (and one inserted) never moves a tick to a neighbour.
  Items edited = itemsOf(20);
  edited.erase(edited.begin() + 1);
  edited.insert(edited.begin() + 2, Item{"new", true});
  EXPECT_EQ(ticked(picked, edited), (std::vector<int64_t>{0, 4}));
  EXPECT_EQ(edited[4].guid, "m4");
}

TEST(VexloSelection, EverySessionStartsWithSetsOfItsOwn) {
  Selection s;
  start(s, true, itemsOf(3));
  const std::set<std::string> firstSession = s.selectedItems;
  clear(s);
  EXPECT_EQ(s.selctionMode, kOff);
  EXPECT_TRUE(s.selectedItems.empty());
  EXPECT_EQ(firstSession.size(), 3u) << "a copy taken earlier is never emptied";
  start(s, false, itemsOf(3));
  EXPECT_TRUE(s.selectedItems.empty());
  EXPECT_FALSE(continueEnabled(s));
  toggle(s, "m1");
  EXPECT_TRUE(continueEnabled(s));
  s.gathering = true;
  EXPECT_FALSE(continueEnabled(s)) << "one gathering at a time";
  s.gathering = false;
  toggle(s, "m1");
  EXPECT_FALSE(continueEnabled(s)) << "nothing ticked";
  EXPECT_FALSE(toggle(s, "")) << "an item without a message";
}

TEST(VexloSelection, TheToggleModesAndPicture) {
  struct Case {
    const char* label;
    bool all;
    std::vector<std::string> untick;
    bool moreToLoad;
    const char* picture;
  } cases[] = {
      {"select-all, everything loaded", true, {}, false, "check"},
      {"select-all, more to load", true, {}, true, "check"},
      {"select-all, one unticked", true, {"m1"}, false, "uncheck"},
      {"picked, nothing ticked", false, {}, false, "uncheck"},
      {"picked, more to load", false, {}, true, "uncheck"},
  };
  // One attachment that cannot be ticked: comparing with every message would never say "check".
  const Items items = itemsOf(4, {2});
  for (const Case& c : cases) {
    Selection s;
    start(s, c.all, items);
    for (const std::string& guid : c.untick) toggle(s, guid);
    EXPECT_EQ(toggleImageName(s, items, c.moreToLoad), c.picture) << c.label;
  }
  // Ticking every selectable message one by one shows "check" too.
  Selection s;
  start(s, false, items);
  for (const char* guid : {"m0", "m1", "m3"}) toggle(s, guid);
  EXPECT_EQ(toggleImageName(s, items, false), "check");

  toggleAll(s, items);
  EXPECT_EQ(s.selctionMode, kSelectAll);
  EXPECT_EQ(s.selectedItems.size(), 3u);
  toggleAll(s, items);
  EXPECT_EQ(s.selctionMode, kPicked);
  EXPECT_TRUE(s.selectedItems.empty());
}

TEST(VexloSelectionThreads, AGatheringReaderSeesWholeSetsWhileTheInterfaceTicks) {
  const Items items = itemsOf(200);
  withSelection([&](Selection& s) { start(s, true, items); });
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      withSelection([](Selection& s) {
        // Ticks move between the sets under the lock: together they always hold every item.
        EXPECT_EQ(s.selectedItems.size() + s.deSelectedItems.size(), 200u);
      });
    }
  });
  for (int round = 0; round < 2000; ++round) {
    const std::string guid = "m" + std::to_string(round % 200);
    withSelection([&](Selection& s) { toggle(s, guid); });
  }
  stop = true;
  reader.join();
  withSelection([](Selection& s) { clear(s); });
}

}  // namespace
