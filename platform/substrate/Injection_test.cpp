#include "platform/substrate/Injection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/TemporaryDevice.h"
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
  filter("B", {"com.example.other"});
  fs::copy_file(kSystemLibrary, folder / "B.dylib");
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
  fs::create_symlink(kSystemLibrary, folder / "Outside.dylib");
  auto modules = loadModulesFor("com.example.host");
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_FALSE(modules[0].loaded);
}

}  // namespace
}  // namespace substrate
