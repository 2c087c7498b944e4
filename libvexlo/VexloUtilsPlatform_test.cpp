/*
 * Tests the version helpers against a temporary device. Each case starts the process with an
 * explicit system version, and one more run reads the version from the device's
 * SystemVersion.plist. Every check reads only the leading number, so "13.5.1" counts as 13.5.
 */
#include "libvexlo/VexloUtilsPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/PropertyList.h"

namespace {

namespace fs = std::filesystem;

class PlatformTest : public ::testing::Test {
 protected:
  device::TemporaryDevice device;
};

TEST_F(PlatformTest, VersionTestsReadTheLeadingNumber) {
  // Each row gives the version string and the expected answers of isIOS11, isIOS13 and isIOS14.
  // For example, "10.3.1" reads as 10.3, which is below all three thresholds.
  struct Case {
    const char* version;
    bool ios11, ios13, ios14;
  } cases[] = {{"13.5.1", true, true, false},
               {"14", true, true, true},
               {"10.3.1", false, false, false},
               {"", false, false, false}};
  for (const auto& c : cases) {
    // The case's version goes into the options as the started process's system version. The later
    // run passes std::nullopt there so that the plist is read instead.
    device::ProcessOptions options{device::kMessages, c.version, std::nullopt, 2.0};
    ASSERT_TRUE(device::Process::start(device.folder(), options));
    EXPECT_EQ(VexloUtils::isIOS11(), c.ios11) << c.version;
    EXPECT_EQ(VexloUtils::isIOS13(), c.ios13) << c.version;
    EXPECT_EQ(VexloUtils::isIOS14(), c.ios14) << c.version;
  }
  // Without an override the version comes from the device's SystemVersion.plist.
  fs::create_directories(device.host("/System/Library/CoreServices"));
  // A ProductVersion of "12.4.8" reads as 12.4, so isIOS12 holds and isIOS13 does not.
  ns::PropertyList::write(device::kSystemVersionPath, ns::Dictionary{{"ProductVersion", "12.4.8"}},
                          ns::PropertyList::Format::XML);
  ASSERT_TRUE(device::Process::start(device.folder(),
                                     {device::kMessages, std::nullopt, std::nullopt, 2.0}));
  EXPECT_TRUE(VexloUtils::isIOS12());
  EXPECT_FALSE(VexloUtils::isIOS13());
  // anyCustomAppInstalled is a constant false, whatever the device holds.
  EXPECT_FALSE(VexloUtils::anyCustomAppInstalled());
}

}  // namespace
