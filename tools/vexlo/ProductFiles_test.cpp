// The command finds the product beside itself when installed, else in its build tree.
#include "tools/vexlo/ProductFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace vexlo_cli {
namespace {

namespace fs = std::filesystem;

// Each test gets its own prefix folder under the temp directory, named by the run's random seed
// and the process id so concurrent runs do not share it. TearDown removes it with everything
// touched inside.
class ProductFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix = fs::temp_directory_path() /
             ("vexlo-product-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + std::to_string(getpid()));
    fs::create_directories(prefix / "bin");
  }
  void TearDown() override { fs::remove_all(prefix); }
  void touch(const fs::path& relative) {
    fs::create_directories((prefix / relative).parent_path());
    // Writes one byte so the file exists as a regular file, which the settings bundle check
    // requires.
    std::ofstream(prefix / relative) << "x";
  }
  fs::path prefix;
};

TEST_F(ProductFilesTest, InstalledPartsComeFirstEachOnItsOwn) {
  // A prefix that cannot exist yields the build-tree parts, the baseline the later lookups are
  // compared against.
  const ProductFiles built = productFilesFor("/nonexistent/bin/vexlo");
  // Nothing installed: every part from the build tree.
  ProductFiles found = productFilesFor(prefix / "bin/vexlo");
  EXPECT_EQ(found.tweakModule, built.tweakModule);
  EXPECT_EQ(found.settingsBundle, built.settingsBundle);
  EXPECT_TRUE(fs::exists(built.tweakModule)) << built.tweakModule;
  EXPECT_TRUE(fs::exists(built.settingsBundle / "VexloSettings")) << built.settingsBundle;
  // bundlePictures is a folder, so the check looks for a known picture inside it.
  EXPECT_TRUE(fs::exists(built.bundlePictures / "nav@2x.png")) << built.bundlePictures;
  EXPECT_TRUE(fs::exists(built.preferenceEntry)) << built.preferenceEntry;

  // A bundle folder without its module is not an installed bundle.
  touch("lib/vexlo/Vexlo.dylib");
  // Info.plist alone leaves the bundle counted as not installed, since only the VexloSettings
  // module counts; the tweak module is still taken from the prefix on its own.
  touch("lib/vexlo/VexloSettings.bundle/Info.plist");
  found = productFilesFor(prefix / "bin/vexlo");
  EXPECT_EQ(found.tweakModule, prefix / "lib/vexlo/Vexlo.dylib");
  EXPECT_EQ(found.settingsBundle, built.settingsBundle);

  touch("lib/vexlo/VexloSettings.bundle/VexloSettings");
  touch("lib/vexlo/VexloSettings.bundle/Vexlo.png");
  touch("lib/vexlo/PreferenceLoader/VexloSettings.plist");
  found = productFilesFor(prefix / "bin/vexlo");
  EXPECT_EQ(found.settingsBundle, prefix / "lib/vexlo/VexloSettings.bundle");
  // With Vexlo.png inside the installed bundle, the pictures folder is the bundle folder itself.
  EXPECT_EQ(found.bundlePictures, found.settingsBundle);
  EXPECT_EQ(found.preferenceEntry, prefix / "lib/vexlo/PreferenceLoader/VexloSettings.plist");
}

}  // namespace
}  // namespace vexlo_cli
