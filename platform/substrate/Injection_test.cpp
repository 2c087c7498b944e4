#include "platform/substrate/Injection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/TemporaryDevice.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/foundation/LogCapture.h"
#include "platform/foundation/PropertyList.h"

namespace substrate {
namespace {

namespace fs = std::filesystem;

// A real shared library of the system stands in for a module: loading it runs nothing of ours.
const fs::path kSystemLibrary = "/lib/x86_64-linux-gnu/libm.so.6";

class InjectionTest : public ::testing::Test {
 protected:
  device::TemporaryDevice device{{"com.example.host", "14.4", std::nullopt, 2.0}};
  fs::path folder = device.host(kDynamicLibrariesFolder);

  void SetUp() override { fs::create_directories(folder); }
  ~InjectionTest() override { ns::trustDeviceModules(false); }
  // Trusts the device's module NAME.dylib as a copy of the host file.
  void trust(const std::string& name, const fs::path& hostFile) {
    ns::trustModule(std::string(kDynamicLibrariesFolder) + "/" + name + ".dylib", hostFile);
  }
  void filter(const std::string& name, ns::Array bundles) {
    ASSERT_TRUE(ns::PropertyList::write(
        std::string(kDynamicLibrariesFolder) + "/" + name + ".plist",
        ns::Dictionary{{"Filter", ns::Dictionary{{"Bundles", std::move(bundles)}}}},
        ns::PropertyList::Format::XML));
  }
};

TEST_F(InjectionTest, LoadsTheModulesWhoseFilterNamesTheProcess) {
  filter("A", {"com.example.host"});
  fs::copy_file(kSystemLibrary, folder / "A.dylib");
  trust("A", kSystemLibrary);
  filter("B", {"com.example.other"});
  fs::copy_file(kSystemLibrary, folder / "B.dylib");
  trust("B", kSystemLibrary);
  filter("C", {"com.example.other", "com.example.host"});  // filter without its module

  auto modules = loadModulesFor("com.example.host");
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].name, "A");
  EXPECT_TRUE(modules[0].loaded) << modules[0].error;
  EXPECT_EQ(modules[1].name, "C");
  EXPECT_FALSE(modules[1].loaded);
  EXPECT_TRUE(loadModulesFor("").empty());
}

TEST_F(InjectionTest, AModuleLinkedFromOutsideTheDeviceIsNotLoaded) {
  filter("Outside", {"com.example.host"});
  ns::trustDeviceModules(true);
  fs::create_symlink(kSystemLibrary, folder / "Outside.dylib");
  auto modules = loadModulesFor("com.example.host");
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_FALSE(modules[0].loaded);
}

// A device folder is data: a module in it that this installation did not put there, or one of ours
// whose bytes were changed, is logged and skipped; its constructor never runs. Only the user's
// explicit trust in the device's modules loads it.
TEST_F(InjectionTest, ModulesOutsideTheTrustAreSkippedAndNeverRun) {
  const fs::path mark = device.host("/host-mark");  // where the foreign constructor would write
  setenv("VEXLO_FOREIGN_MODULE_MARK", mark.c_str(), 1);
  filter("Foreign", {"com.example.host"});
  fs::copy_file(FOREIGN_MODULE, folder / "Foreign.dylib");
  // "Ours" is trusted as a copy of the system library, but the device holds the foreign module.
  filter("Ours", {"com.example.host"});
  fs::copy_file(FOREIGN_MODULE, folder / "Ours.dylib");
  trust("Ours", kSystemLibrary);

  ns::log::LogCapture log;
  auto modules = loadModulesFor("com.example.host");
  ASSERT_EQ(modules.size(), 2u);
  for (const auto& module : modules) {
    EXPECT_FALSE(module.loaded) << module.name;
    EXPECT_TRUE(module.untrusted) << module.name;
  }
  EXPECT_FALSE(fs::exists(mark)) << "the foreign module's constructor ran";
  EXPECT_TRUE(log.contains("MS:Notice: skipped Foreign: not a module of this installation"));
  EXPECT_TRUE(log.contains("MS:Notice: skipped Ours: differs from the installed"));

  // The user's explicit trust loads it, and its constructor runs.
  ns::trustDeviceModules(true);
  modules = loadModulesFor("com.example.host");
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_TRUE(modules[0].loaded) << modules[0].error;
  EXPECT_TRUE(fs::exists(mark));
  unsetenv("VEXLO_FOREIGN_MODULE_MARK");
}

}  // namespace
}  // namespace substrate
