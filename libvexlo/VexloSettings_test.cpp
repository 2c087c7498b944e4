#include "libvexlo/VexloSettings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace {

const std::string kSettingsPath = "/var/mobile/Library/Preferences/com.kelbrin.vexlo.plist";

class SettingsTest : public ::testing::Test {
 protected:
  device::TemporaryDevice device{{device::kPreferences, "14.4", std::nullopt, 2.0}};
};

// Run under ThreadSanitizer too: readers on three threads while another thread reloads a file
// that alternates between two whole states.
TEST_F(SettingsTest, AReaderSeesOneWholeReloadAtATime) {
  const ns::Dictionary on{{kVexloEnabledKey, true},
                          {kVexloEnabledMessagesKey, true},
                          {kVexloEnabledPhoneKey, true},
                          {kVexloDefaultFileFormatKey, 1},
                          {kVexloDefaultDateSortOrderKey, 1}};
  const std::string off =
      *ns::PropertyList::serialize(ns::Dictionary{}, ns::PropertyList::Format::XML);
  const std::string full = *ns::PropertyList::serialize(on, ns::PropertyList::Format::XML);
  VexloSettings settings;
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, seenOn{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        auto s = settings.snapshot();
        const int set = s->isVexloEnabled + s->isVexloEnabledMessages + s->isVexloEnabledPhone +
                        static_cast<int>(VXFileFormatCode(s->msgDefaultFileFormat)) +
                        static_cast<int>(VXSortOrderCode(s->msgDefaultDateSortOrder));
        if (set != 0 && set != 5) ++torn;
        if (set == 5) ++seenOn;
      }
    });
  }
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(
        ns::FileManager::defaultManager().writeAtomically(kSettingsPath, i % 2 ? off : full));
    settings.loadSettings();
  }
  stop = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(torn, 0);
  EXPECT_GT(seenOn, 0);

  // A setter changes one value and keeps the others of the same snapshot.
  settings.setMsgDefaultFileFormat(FileFormat::Text);
  EXPECT_EQ(settings.msgDefaultFileFormat(), FileFormat::Text);
  EXPECT_EQ(settings.isVexloEnabled(), settings.isVexloEnabledPhone());
}

// The file keeps codes; the snapshot holds the types. A format code that names no format reads
// as a missing key (CSV), so every reader (report screen, export, settings listing) agrees on
// it; any order code but 0 is newest first.
TEST_F(SettingsTest, StoredCodesBecomeTypes) {
  struct Case {
    ns::Value format, order;
    FileFormat fileFormat;
    SortOrder sortOrder;
  } cases[] = {{0, 0, FileFormat::CSV, SortOrder::OldestFirst},
               {1, 1, FileFormat::PDF, SortOrder::NewestFirst},
               {2, 2, FileFormat::Text, SortOrder::NewestFirst},
               {7, -1, FileFormat::CSV, SortOrder::NewestFirst},
               {"2", "0", FileFormat::Text, SortOrder::OldestFirst},
               {ns::Value(), ns::Value(), FileFormat::CSV, SortOrder::OldestFirst}};
  for (const Case& c : cases) {
    ns::Dictionary stored;
    if (!c.format.isNull()) stored.set(kVexloDefaultFileFormatKey, c.format);
    if (!c.order.isNull()) stored.set(kVexloDefaultDateSortOrderKey, c.order);
    ASSERT_TRUE(ns::PropertyList::write(kSettingsPath, stored, ns::PropertyList::Format::XML));
    VexloSettings settings;
    EXPECT_EQ(settings.msgDefaultFileFormat(), c.fileFormat) << c.format.description();
    EXPECT_EQ(settings.msgDefaultDateSortOrder(), c.sortOrder) << c.order.description();
  }
  EXPECT_EQ(VexloSettings::valueWhenMissing(kVexloDefaultFileFormatKey), ns::Value(0));
  EXPECT_EQ(VexloSettings::valueWhenMissing(kVexloDefaultDateSortOrderKey), ns::Value(0));
}

// Two processes change different keys of the settings file at the same time, many times over:
// each read-change-write holds the lock, so not one change is lost.
TEST_F(SettingsTest, ConcurrentWritersInTwoProcessesLoseNothing) {
  constexpr int kRounds = 150;
  auto writer = [&](const std::string& key) {
    for (int i = 0; i < kRounds; ++i) {
      auto result = VexloSettings::updateSettingsFile(
          kSettingsPath, ns::PropertyList::Format::Binary, [&](ns::Dictionary& settings) {
            settings.set(key, settings[key].integerValue() + 1);
            return true;
          });
      if (result != VexloSettings::Update::Written) return 1;
    }
    return 0;
  };
  std::vector<pid_t> children;
  for (const char* key : {"CounterA", "CounterB"}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(writer(key));
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto settings = ns::PropertyList::readDictionary(kSettingsPath);
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)["CounterA"].integerValue(), kRounds);
  EXPECT_EQ((*settings)["CounterB"].integerValue(), kRounds);

  // A file that is not a dictionary is left as it is.
  ASSERT_TRUE(ns::FileManager::defaultManager().writeAtomically(kSettingsPath, "damaged"));
  bool called = false;
  EXPECT_EQ(VexloSettings::updateSettingsFile(kSettingsPath, ns::PropertyList::Format::Binary,
                                              [&](ns::Dictionary&) { return called = true; }),
            VexloSettings::Update::Unreadable);
  EXPECT_FALSE(called);
  EXPECT_EQ(ns::FileManager::defaultManager().contentsAtPath(kSettingsPath), "damaged");
}

}  // namespace
