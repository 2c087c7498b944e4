#include "tools/vexlo/TweakInstall.h"

#include <filesystem>

#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/substrate/Injection.h"
#include "tools/vexlo/BundleInstall.h"
#include "tools/vexlo/ProductFiles.h"

namespace vexlo_cli {

namespace {

namespace fs = std::filesystem;

bool sameBuild(const fs::path& built, const fs::path& installed) {
  std::error_code ec;
  if (!fs::is_regular_file(installed, ec)) return false;
  return fs::file_size(built, ec) == fs::file_size(installed, ec) &&
         fs::last_write_time(built, ec) <= fs::last_write_time(installed, ec);
}

}  // namespace

bool installTweak(std::string* error) {
  ns::FileManager& files = ns::FileManager::defaultManager();
  const std::string folder = substrate::kDynamicLibrariesFolder;
  const fs::path built = productFiles().tweakModule;
  const fs::path installed = files.hostPath(folder + "/Vexlo.dylib");
  std::error_code ec;
  if (!fs::is_regular_file(built, ec)) {
    *error = "the tweak module is not built (" + built.string() + ")";
    return false;
  }
  fs::create_directories(installed.parent_path(), ec);
  if (!sameBuild(built, installed)) {
    const fs::path partial = installed.string() + ".partial";
    fs::copy_file(built, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(partial, installed, ec);
    if (ec) {
      fs::remove(partial);
      *error = "cannot install the tweak into the device: " + ec.message();
      return false;
    }
  }
  const std::string filter = folder + "/Vexlo.plist";
  if (!files.fileExists(filter)) {
    ns::Dictionary plist{
        {"Filter", ns::Dictionary{{"Bundles", ns::Array{device::kSpringBoard, device::kMessages,
                                                        device::kPhone, device::kFaceTime}}}}};
    if (!ns::PropertyList::write(filter, plist, ns::PropertyList::Format::XML)) {
      *error = "cannot write the tweak's filter into the device";
      return false;
    }
  }
  return installSettingsBundle(error);
}

}  // namespace vexlo_cli
