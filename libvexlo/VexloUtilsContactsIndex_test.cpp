#include "libvexlo/VexloUtilsContactsIndex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Run under ThreadSanitizer too. The address book changes twice in a row: the first rebuild is
// slow, the second fast. The index the second one built must be the one that stays.
TEST(ContactsIndexRebuild, AnOlderRebuildNeverReplacesANewerOne) {
  auto older = std::make_shared<const VexloUtils::ContactsIndex>();
  auto newer = std::make_shared<const VexloUtils::ContactsIndex>();
  std::atomic<bool> firstStarted{false}, newerBuilt{false};

  std::thread first([&] {
    VexloUtils::rebuildContactsIndex([&] {
      firstStarted = true;
      // Reading a large address book: the second change arrives meanwhile.
      const auto deadline = std::chrono::steady_clock::now() + 500ms;
      while (!newerBuilt && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
      return older;
    });
  });
  while (!firstStarted) std::this_thread::sleep_for(1ms);
  std::thread second([&] {
    VexloUtils::rebuildContactsIndex([&] {
      newerBuilt = true;
      return newer;
    });
  });
  first.join();
  second.join();
  EXPECT_EQ(VexloUtils::currentContactsIndex(), newer);

  // Requests that pile up behind a running rebuild make one more build, not one each.
  std::atomic<int> builds{0};
  std::atomic<bool> release{false};
  std::thread running([&] {
    VexloUtils::rebuildContactsIndex([&] {
      while (!release) std::this_thread::sleep_for(1ms);
      return older;
    });
  });
  std::this_thread::sleep_for(20ms);
  std::vector<std::thread> waiting;
  for (int i = 0; i < 4; ++i) {
    waiting.emplace_back([&] {
      VexloUtils::rebuildContactsIndex([&] {
        ++builds;
        return newer;
      });
    });
  }
  std::this_thread::sleep_for(200ms);  // every waiting thread has asked by now
  release = true;
  running.join();
  for (auto& t : waiting) t.join();
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(VexloUtils::currentContactsIndex(), newer);
  VexloUtils::setCurrentContactsIndex(nullptr);
}

}  // namespace
