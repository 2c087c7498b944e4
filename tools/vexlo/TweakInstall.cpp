/*
 * Installs the tweak: it checks that the built module exists, copies it into the device's dynamic
 * libraries folder, marks that copy trusted against the built file, writes the filter property
 * list when none is at its path, and finishes by installing the settings bundle. The first failing
 * step stops the chain and leaves its reason in *error.
 */
#include "tools/vexlo/TweakInstall.h"

#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/foundation/PropertyList.h"
#include "platform/substrate/Injection.h"
#include "tools/vexlo/BundleInstall.h"
#include "tools/vexlo/InstallFile.h"
#include "tools/vexlo/ProductFiles.h"

namespace vexlo_cli {

bool installTweak(std::string* error) {
  const std::string folder = substrate::kDynamicLibrariesFolder;
  const std::string module = folder + "/Vexlo.dylib";
  const auto& built = productFiles().tweakModule;
  std::error_code ec;
  // The error_code overload makes a filesystem error count as "not built" instead of throwing.
  if (!std::filesystem::is_regular_file(built, ec)) {
    *error = "the tweak module is not built (" + built.string() + ")";
    return false;
  }
  if (!installFile(built, module, error)) return false;
  // The process loads the device's copy only while it is this installation's tweak.
  ns::trustModule(module, built.string());
  const std::string filter = folder + "/Vexlo.plist";
  // Only a missing filter is written; a file already at that path is left as it is.
  if (!ns::FileManager::defaultManager().fileExists(filter)) {
    ns::Dictionary plist{
        {"Filter", ns::Dictionary{{"Bundles", ns::Array{device::kSpringBoard, device::kMessages,
                                                        device::kPhone, device::kFaceTime}}}}};
    if (!ns::PropertyList::write(filter, plist, ns::PropertyList::Format::XML)) {
      *error = "cannot write the tweak's filter into the device";
      return false;
    }
  }
  // The settings bundle is installed last, so its result is the result of the whole install.
  return installSettingsBundle(error);
}

}  // namespace vexlo_cli
