#include "tools/vexlo/BundleInstall.h"

#include <filesystem>

#include "platform/foundation/FileManager.h"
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

// Copies beside the destination, then renames: a reader never sees half a file.
bool installFile(const fs::path& built, const std::string& deviceDestination, std::string* error) {
  const fs::path installed = ns::FileManager::defaultManager().hostPath(deviceDestination);
  if (sameBuild(built, installed)) return true;
  std::error_code ec;
  fs::create_directories(installed.parent_path(), ec);
  const fs::path partial = installed.string() + ".partial";
  fs::copy_file(built, partial, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(partial, installed, ec);
  if (ec) {
    fs::remove(partial, ec);
    *error = "cannot install " + built.filename().string() + " into the device: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

bool installSettingsBundle(std::string* error) {
  const fs::path bundle = productFiles().settingsBundle;
  std::error_code ec;
  if (!fs::is_regular_file(bundle / "VexloSettings", ec)) {
    *error = "the settings bundle is not built (" + bundle.string() + ")";
    return false;
  }
  const std::string folder = "/System/Library/PreferenceBundles/VexloSettings.bundle/";
  for (const char* name :
       {"VexloSettings", "Info.plist", "VexloSettings.plist", "Messages.plist"}) {
    if (!installFile(bundle / name, folder + name, error)) return false;
  }
  return installFile(productFiles().preferenceEntry,
                     "/Library/PreferenceLoader/Preferences/VexloSettings.plist", error);
}

}  // namespace vexlo_cli
