/*
 * Copies the built settings bundle into the device's preference-bundle folder through installFile,
 * then its pane entry into the PreferenceLoader folder. The built module is checked first, so an
 * unbuilt bundle fails before anything is copied. The first file that fails ends the install, and
 * the files copied before it stay.
 */
#include "tools/vexlo/BundleInstall.h"

#include <filesystem>

#include "platform/foundation/LoadableModule.h"
#include "tools/vexlo/InstallFile.h"
#include "tools/vexlo/ProductFiles.h"

namespace vexlo_cli {

bool installSettingsBundle(std::string* error) {
  namespace fs = std::filesystem;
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
  // The Settings app loads the device's copy only while it is this installation's bundle.
  ns::trustModule(folder + "VexloSettings", (bundle / "VexloSettings").string());
  return installFile(productFiles().preferenceEntry,
                     "/Library/PreferenceLoader/Preferences/VexloSettings.plist", error);
}

}  // namespace vexlo_cli
