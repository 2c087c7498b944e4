#include "libvexlo/VexloUtilsContactsIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Run under ThreadSanitizer too. The address book changes twice in a row: the first rebuild is
// slow, the second fast. The index the second one built must be the one that stays.
// Waits, without the clock, until `count` rebuilds in all have been asked for.
void waitForRequests(uint64_t count) {
  while (VexloUtils::contactsIndexRebuildsRequested() < count) std::this_thread::yield();
}

TEST(ContactsIndexRebuild, AnOlderRebuildNeverReplacesANewerOne) {
  auto older = std::make_shared<const VexloUtils::ContactsIndex>();
  auto newer = std::make_shared<const VexloUtils::ContactsIndex>();
  const uint64_t before = VexloUtils::contactsIndexRebuildsRequested();
  std::atomic<bool> firstStarted{false};

  std::thread first([&] {
    VexloUtils::rebuildContactsIndex([&] {
      firstStarted = true;
      // Reading a large address book: the second change arrives meanwhile.
      waitForRequests(before + 2);
      return older;
    });
  });
  while (!firstStarted) std::this_thread::yield();
  std::thread second([&] { VexloUtils::rebuildContactsIndex([&] { return newer; }); });
  first.join();
  second.join();
  EXPECT_EQ(VexloUtils::currentContactsIndex(), newer);

  // Requests that pile up behind a running rebuild make one more build, not one each.
  std::atomic<int> builds{0};
  std::atomic<bool> runningStarted{false};
  const uint64_t base = VexloUtils::contactsIndexRebuildsRequested();
  std::thread running([&] {
    VexloUtils::rebuildContactsIndex([&] {
      runningStarted = true;
      waitForRequests(base + 5);  // every waiting thread has asked
      return older;
    });
  });
  while (!runningStarted) std::this_thread::yield();
  std::vector<std::thread> waiting;
  for (int i = 0; i < 4; ++i) {
    waiting.emplace_back([&] {
      VexloUtils::rebuildContactsIndex([&] {
        ++builds;
        return newer;
      });
    });
  }
  running.join();
  for (auto& t : waiting) t.join();
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(VexloUtils::currentContactsIndex(), newer);
  VexloUtils::setCurrentContactsIndex(nullptr);
}

}  // namespace
