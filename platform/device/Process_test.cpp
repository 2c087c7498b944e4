/*
 * Tests Process::start against a fresh TemporaryDevice. The first test checks the fallbacks on an
 * empty device, then writes identity files and starts again to see them read. The second test
 * checks that an application's data container is found by its metadata and reused on a later
 * start, that damaged metadata matches no one, and that SpringBoard gets the mobile home. Files
 * are written through device paths after start(), but folders are created with std::filesystem on
 * host paths.
 */
#include "platform/device/Process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PropertyList.h"

namespace {

namespace fs = std::filesystem;

TEST(Process, ReadsTheDevicesIdentityAndFallsBackWhenItSaysNothing) {
  device::TemporaryDevice device;
  const device::ProcessOptions messages{device::kMessages, std::nullopt, std::nullopt, 3.0};

  ASSERT_TRUE(device::Process::start(device.folder(), messages));
  // Nothing has written SystemVersion.plist yet, so the version is empty and the locale is the
  // "en_US" fallback.
  EXPECT_EQ(device::Process::current().systemVersion(), "");
  EXPECT_EQ(ns::currentLocaleIdentifier(), "en_US");
  EXPECT_EQ(ns::currentTimeZoneName(), "");
  EXPECT_EQ(device::Process::current().screenScale(), 3.0);

  // std::filesystem is not mapped, so these folders are made through device.host(); the
  // PropertyList writes that follow take device paths.
  fs::create_directories(device.host("/System/Library/CoreServices"));
  fs::create_directories(device.host("/var/db/timezone"));
  ns::PropertyList::write(device::kSystemVersionPath, ns::Dictionary{{"ProductVersion", "13.5.1"}},
                          ns::PropertyList::Format::XML);
  ns::PropertyList::write(device::kGlobalPreferencesPath, ns::Dictionary{{"AppleLocale", "fr_CA"}},
                          ns::PropertyList::Format::Binary);
  fs::create_symlink("/usr/share/zoneinfo/Europe/Paris", device.host(device::kTimeZoneLinkPath));
  // A second start on the same folder reads the identity again, so the files just written now take
  // effect.
  ASSERT_TRUE(device::Process::start(device.folder(), messages));
  EXPECT_EQ(device::Process::current().systemVersion(), "13.5.1");
  EXPECT_EQ(ns::currentLocaleIdentifier(), "fr_CA");
  EXPECT_EQ(ns::currentTimeZoneName(), "Europe/Paris");
  EXPECT_EQ(ns::Bundle::mainBundle().bundlePath(), "/Applications/MobileSMS.app");

  // A folder that does not exist makes start() return false.
  EXPECT_FALSE(device::Process::start(device.folder() + "/does-not-exist", messages));
}

TEST(Process, ApplicationsLiveInTheirContainersFoundByMetadata) {
  device::TemporaryDevice device;
  // The TemporaryDevice constructor already started Messages, which made its container.
  const std::string messagesHome = device::Process::current().homeDirectory();
  // rfind with position 0 returns 0 only when the path begins with the container root, so this is
  // a prefix check.
  EXPECT_EQ(messagesHome.rfind("/var/mobile/Containers/Data/Application/", 0), 0u);
  EXPECT_EQ(device::dataContainerDirectory(device::kMessages), messagesHome);
  // Phone has no container until ensureDataContainer makes one below.
  EXPECT_EQ(device::dataContainerDirectory(device::kPhone), std::nullopt);

  // A second start finds the same container instead of making another.
  ASSERT_TRUE(
      device::Process::start(device.folder(), {device::kMessages, "14.4", std::nullopt, 2.0}));
  EXPECT_EQ(device::Process::current().homeDirectory(), messagesHome);

  // A container whose metadata is damaged is not taken for anyone's.
  auto phone = device::ensureDataContainer(device::kPhone);
  ASSERT_TRUE(phone);
  ns::FileManager::defaultManager().writeAtomically(*phone + "/" + device::kContainerMetadataFile,
                                                    "damaged");
  // The metadata file no longer parses, so its identifier cannot match and the lookup finds
  // nothing.
  EXPECT_EQ(device::dataContainerDirectory(device::kPhone), std::nullopt);

  ASSERT_TRUE(
      device::Process::start(device.folder(), {device::kSpringBoard, "14.4", std::nullopt, 2.0}));
  // SpringBoard gets the mobile user's home, not a container.
  EXPECT_EQ(device::Process::current().homeDirectory(), "/var/mobile");
}

}  // namespace
