/*
 * Checks both utility calls on a temporary device. The container lookup gives nothing for an
 * application without a container, and once one is made it gives the same path that
 * ensureDataContainer returned. The label lookup gives the English label until three things are
 * done: a German table is installed in the interface bundle, the global locale is set to de_DE,
 * and a process is started. Labels absent from that table stay English.
 */
#include "companion/KBUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/PropertyList.h"

namespace {

namespace fs = std::filesystem;

class KBUtilsTest : public ::testing::Test {
 protected:
  // A fresh device for each test; its folder() is what Process::start is given.
  device::TemporaryDevice device;
};

TEST_F(KBUtilsTest, DataContainersAreFoundOnlyWhenTheApplicationHasOne) {
  // No container was made for the phone application in this test, so the lookup gives nothing.
  EXPECT_EQ(KBUtils::applicationDataContainerDirectory(device::kPhone), std::nullopt);
  auto facetime = device::ensureDataContainer(device::kFaceTime);
  ASSERT_TRUE(facetime);
  EXPECT_EQ(KBUtils::applicationDataContainerDirectory(device::kFaceTime), facetime);
}

TEST_F(KBUtilsTest, InterfaceLabelsAreEnglishUnlessTheDeviceTranslatesThem) {
  EXPECT_EQ(KBUtils::localizedLabelFromUIKit("Close"), "Close");
  fs::create_directories(device.host("/System/Library/Frameworks/UIKit.framework/de.lproj"));
  ns::PropertyList::write("/System/Library/Frameworks/UIKit.framework/de.lproj/Localizable.strings",
                          ns::Dictionary{{"Close", "Schließen"}}, ns::PropertyList::Format::XML);
  ns::PropertyList::write(device::kGlobalPreferencesPath, ns::Dictionary{{"AppleLocale", "de_DE"}},
                          ns::PropertyList::Format::Binary);
  ASSERT_TRUE(
      device::Process::start(device.folder(), {device::kMessages, "14.4", std::nullopt, 2.0}));
  EXPECT_EQ(KBUtils::localizedLabelFromUIKit("Close"), "Schließen");
  // The German table holds only "Close", so "Error" falls back to its English key.
  EXPECT_EQ(KBUtils::localizedLabelFromUIKit("Error"), "Error");
  // Writes empty global preferences, dropping the German locale, and starts a process again.
  ns::PropertyList::write(device::kGlobalPreferencesPath, ns::Dictionary{},
                          ns::PropertyList::Format::Binary);
  ASSERT_TRUE(
      device::Process::start(device.folder(), {device::kMessages, "14.4", std::nullopt, 2.0}));
}

}  // namespace
