/*
 * Tests cover how Vexlo provisions, reads, migrates and broadcasts its settings. Each test runs
 * against a temporary device, and any device path used in a test resolves into that device on the
 * host. The tests call the startup and check functions, read the plist back, and compare it with
 * what `VexloSettings` reports. The notification test starts a separate Messages peer process and
 * checks the lines it prints, in order. The last test reloads the shared settings while other
 * threads are reading them.
 */
#include "vexlo/Vexlo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloUtilsFiles.h"
#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LogCapture.h"
#include "platform/foundation/PropertyList.h"
#include "platform/notify/Notify.h"
#include "platform/notify/NotifyTestSupport.h"

namespace {

namespace fs = std::filesystem;
// The path is a device path: `PropertyList` and `FileManager` calls resolve it inside the
// temporary device, and `write` maps it to a host path through `device.host`.
const std::string kSettingsPath = "/var/mobile/Library/Preferences/com.kelbrin.vexlo.plist";

class ProvisioningTest : public ::testing::Test {
 protected:
  device::TemporaryDevice device{{device::kSpringBoard, "14.4", std::nullopt, 2.0}};
  // Collects logged lines so a test can look for one exact message.
  ns::log::LogCapture log;

  // Returns an empty dictionary when the file is missing or unreadable, so a comparison against
  // the expected keys fails instead of throwing.
  ns::Dictionary settingsFile() {
    return ns::PropertyList::readDictionary(kSettingsPath).value_or(ns::Dictionary{});
  }
  // Writes raw text at a device path, creating parent folders as needed. This lets a test plant
  // damaged plists or report files without going through `PropertyList`.
  void write(const std::string& devicePath, const std::string& contents) {
    fs::create_directories(fs::path(device.host(devicePath)).parent_path());
    std::ofstream(device.host(devicePath)) << contents;
  }
};

// Before startup every accessor falls back to false, CSV or OldestFirst. Startup writes four keys
// but leaves out `VexloEnabledPhone`, so phone stays false. Format code 2 then reads as Text and
// order code 1 reads as NewestFirst.
TEST_F(ProvisioningTest, AMissingFileGetsExactlyTheFourDefaults) {
  VexloSettings before;
  EXPECT_FALSE(before.isVexloEnabled());
  EXPECT_FALSE(before.isVexloEnabledMessages());
  EXPECT_FALSE(before.isVexloEnabledPhone());
  EXPECT_EQ(before.msgDefaultFileFormat(), FileFormat::CSV);
  EXPECT_EQ(before.msgDefaultDateSortOrder(), SortOrder::OldestFirst);

  vexloSpringBoardStartup();
  EXPECT_EQ(settingsFile(), (ns::Dictionary{{"VexloEnabled", true},
                                            {"VexloEnabledMessages", true},
                                            {"VexloMessagesDefaultFileFormat", 2},
                                            {"VexloMessagesDefaultDateSortOrder", 1}}));
  VexloSettings after;
  EXPECT_TRUE(after.isVexloEnabled());
  EXPECT_TRUE(after.isVexloEnabledMessages());
  EXPECT_FALSE(after.isVexloEnabledPhone());
  EXPECT_EQ(after.msgDefaultFileFormat(), FileFormat::Text);
  EXPECT_EQ(after.msgDefaultDateSortOrder(), SortOrder::NewestFirst);
}

// The "[settings count] => 2" in the log is the number of keys the old file held. `PaneOnlyKey`
// and `VexloEnabled` = false must survive, and only the missing defaults are added.
TEST_F(ProvisioningTest, AnIncompleteFileIsCompletedAndKeepsWhatItHad) {
  ns::PropertyList::write(kSettingsPath,
                          ns::Dictionary{{"VexloEnabled", false}, {"PaneOnlyKey", "kept"}},
                          ns::PropertyList::Format::Binary);
  checkAndCreateSettingsFile(kSettingsPath);
  ns::Dictionary file = settingsFile();
  EXPECT_EQ(file["VexloEnabled"], ns::Value(false));
  EXPECT_EQ(file["PaneOnlyKey"], ns::Value("kept"));
  EXPECT_EQ(file["VexloEnabledMessages"], ns::Value(true));
  EXPECT_EQ(file["VexloMessagesDefaultFileFormat"], ns::Value(2));
  EXPECT_EQ(file["VexloMessagesDefaultDateSortOrder"], ns::Value(1));
  const auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "com.kelbrin.Vexlo => Info: Old settings file found, updating it with latest "
                      "one. [settings count] => 2"),
            lines.end());

  // A damaged file is left exactly as it is.
  write(kSettingsPath, "<?xml version=\"1.0\"?><plist><dict><key>Vexlo");
  // A plist that cannot be parsed is not replaced with defaults; its bytes stay as they were.
  checkAndCreateSettingsFile(kSettingsPath);
  EXPECT_EQ(*ns::FileManager::defaultManager().contentsAtPath(kSettingsPath),
            "<?xml version=\"1.0\"?><plist><dict><key>Vexlo");
}

// "1", 1 and "YES" all read as true, "1" as a format reads as PDF, and 0.0 works as an order.
// Values are a snapshot: rewriting the file changes nothing until `loadSettings`.
TEST_F(ProvisioningTest, SettingsAcceptNumbersAndNumericStringsAndChangeOnlyOnReload) {
  ns::PropertyList::write(kSettingsPath,
                          ns::Dictionary{{"VexloEnabled", "1"},
                                         {"VexloEnabledMessages", 1},
                                         {"VexloEnabledPhone", "YES"},
                                         {"VexloMessagesDefaultFileFormat", "1"},
                                         {"VexloMessagesDefaultDateSortOrder", 0.0}},
                          ns::PropertyList::Format::XML);
  VexloSettings settings;
  EXPECT_TRUE(settings.isVexloEnabled());
  EXPECT_TRUE(settings.isVexloEnabledMessages());
  EXPECT_TRUE(settings.isVexloEnabledPhone());
  EXPECT_EQ(settings.msgDefaultFileFormat(), FileFormat::PDF);
  ns::PropertyList::write(kSettingsPath, ns::Dictionary{{"VexloMessagesDefaultFileFormat", 0}},
                          ns::PropertyList::Format::Binary);
  EXPECT_EQ(settings.msgDefaultFileFormat(), FileFormat::PDF);
  settings.loadSettings();
  EXPECT_EQ(settings.msgDefaultFileFormat(), FileFormat::CSV);
  // After the reload `VexloEnabled` is gone from the file, so it reads as false again.
  EXPECT_FALSE(settings.isVexloEnabled());
}

TEST_F(ProvisioningTest, MigrationRemovesTheOldFolderOnlyWhenEveryFileArrived) {
  auto container = device::ensureDataContainer(device::kMessages);
  ASSERT_TRUE(container);
  const std::string destination = *container + "/Library/Preferences/Vexlo";
  write("/var/mobile/Library/Vexlo/a.txt", "first");
  write("/var/mobile/Library/Vexlo/b.csv", "second");
  // b.csv is already at the destination with other contents: its copy fails, while a.txt (the
  // last one copied, whatever the listing order) may succeed.
  write(destination + "/b.csv", "a different report");
  // The first run cannot copy b.csv over the existing file at the destination. The old folder
  // therefore has to stay, and the destination copy must be left as it is.
  createVexloDirectory();
  EXPECT_TRUE(fs::exists(device.host("/var/mobile/Library/Vexlo/b.csv"))) << "a report was lost";
  EXPECT_EQ(*ns::FileManager::defaultManager().contentsAtPath(destination + "/b.csv"),
            "a different report");

  // Once the conflict is gone, the next start moves everything and removes the old folder.
  fs::remove(device.host(destination + "/b.csv"));
  // The second run has no conflict, so every file arrives and the old folder is deleted.
  createVexloDirectory();
  EXPECT_FALSE(fs::exists(device.host("/var/mobile/Library/Vexlo")));
  EXPECT_EQ(*ns::FileManager::defaultManager().contentsAtPath(destination + "/a.txt"), "first");
  EXPECT_EQ(*ns::FileManager::defaultManager().contentsAtPath(destination + "/b.csv"), "second");
}

// The peer prints exactly three lines. The file format change is re-posted with format=1 after a
// reload. The messages switch is not re-posted, but the peer's own observer sees enabled=0. The
// report-deleted notification is re-posted even though no setting changed.
TEST_F(ProvisioningTest, AnotherProcessReloadsAndRepostsWhenTheSettingsChange) {
  vexloSpringBoardStartup();
  auto peer = notify::testing::Peer::start({VEXLO_SETTINGS_PEER, device.folder(), "3"});
  ASSERT_TRUE(peer);
  ASSERT_EQ(peer->readLine(), "ready");

  ns::Dictionary settings = settingsFile();
  settings.set("VexloMessagesDefaultFileFormat", 1);
  // The write has to finish before the post, because the peer reloads from the file when the
  // notification arrives.
  ASSERT_TRUE(ns::PropertyList::write(kSettingsPath, settings, ns::PropertyList::Format::Binary));
  notify::post(kVexloFileFormatChangedNotification);
  EXPECT_EQ(peer->readLine(),
            "reposted com.kelbrin.VexloMessagesFileFormatChanged format=1 order=1 enabled=1");

  settings.set("VexloEnabledMessages", false);
  ASSERT_TRUE(ns::PropertyList::write(kSettingsPath, settings, ns::PropertyList::Format::Binary));
  notify::post(kVexloMessagesEnabledNotification);
  EXPECT_EQ(peer->readLine(),
            "settings com.kelbrin.VexloMessagesEnabled format=1 order=1 enabled=0");

  notify::post(kVexloReportFileDeletedNotification);
  EXPECT_EQ(peer->readLine(),
            "reposted com.kelbrin.VexloReportFileDeletedNotification format=1 order=1 enabled=0");
  EXPECT_EQ(peer->waitForExit(), 0);
}

// The file holds only format 2, so readers may see Text, or CSV from values loaded before this
// file, but never a partly written value.
TEST(SettingsThreads, ReadersSeeWholeValuesWhileTheSettingsReload) {
  device::TemporaryDevice device;
  ns::PropertyList::write(kSettingsPath, ns::Dictionary{{"VexloMessagesDefaultFileFormat", 2}},
                          ns::PropertyList::Format::Binary);
  VexloSettings& shared = VexloSettings::sharedSettings();
  std::atomic<bool> stop{false};
  std::thread reloader([&] {
    for (int i = 0; i < 200; ++i) shared.loadSettings();
    stop = true;
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop) {
        const FileFormat format = shared.msgDefaultFileFormat();
        EXPECT_TRUE(format == FileFormat::CSV || format == FileFormat::Text);
        (void)shared.isVexloEnabled();
      }
    });
  }
  // The reloader sets `stop` only after all 200 reloads, so joining it first guarantees the
  // readers' loops can end.
  reloader.join();
  for (auto& t : readers) t.join();
}

}  // namespace
