/*
 * Loads the modules in the dynamic libraries folder whose filter property list names a bundle
 * identifier. loadModulesFor walks the folder in name order and checks every .plist with
 * filterMatches. It then looks for the .dylib of the same base name and records each outcome
 * (missing, untrusted, failed or loaded) as a LoadedModule.
 */
#include "platform/substrate/Injection.h"

#include <algorithm>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace substrate {

bool filterMatches(const std::string& filterPath, const std::string& bundleIdentifier) {
  auto plist = ns::PropertyList::read(filterPath);
  // An unreadable file, or one without a root dictionary, a Filter dictionary or a Bundles array,
  // matches nothing.
  if (!plist || !plist->dictionary()) return false;
  const ns::Dictionary* filter = (*plist->dictionary())["Filter"].dictionary();
  if (!filter) return false;
  const ns::Array* bundles = (*filter)["Bundles"].array();
  if (!bundles) return false;
  // Entries that are not strings never match.
  return std::any_of(bundles->begin(), bundles->end(), [&](const ns::Value& value) {
    return value.string() && *value.string() == bundleIdentifier;
  });
}

std::vector<LoadedModule> loadModulesFor(const std::string& bundleIdentifier) {
  std::vector<LoadedModule> modules;
  if (bundleIdentifier.empty()) return modules;
  ns::FileManager& files = ns::FileManager::defaultManager();
  auto names = files.contentsOfDirectory(kDynamicLibrariesFolder);
  if (!names) return modules;
  // Sorting makes the load order and the result order follow the names, so A comes before C.
  std::sort(names->begin(), names->end());
  for (const std::string& name : *names) {
    // A name of six characters or fewer cannot be a .plist with a base name.
    if (name.size() <= 6 || name.compare(name.size() - 6, 6, ".plist") != 0) continue;
    const std::string base = name.substr(0, name.size() - 6);
    const std::string folder = kDynamicLibrariesFolder;
    if (!filterMatches(folder + "/" + name, bundleIdentifier)) continue;
    LoadedModule module{base, false, false, {}};
    const std::string library = folder + "/" + base + ".dylib";
    // Links are resolved inside the device folder: a module linked from outside it is missing.
    if (!files.resolvedHostPath(library)) {
      module.error = "no " + base + ".dylib beside its filter";
    } else {
      const ns::ModuleLoading outcome = ns::loadModule(library, &module.error);
      module.loaded = outcome == ns::ModuleLoading::Loaded;
      module.untrusted = outcome == ns::ModuleLoading::Untrusted;
    }
    // An untrusted module logs a notice and any other failure logs an error; both are still
    // returned.
    if (module.untrusted) {
      ns::log::plain("MS:Notice: skipped %@: %@", base, module.error);
    } else if (!module.loaded) {
      ns::log::plain("MS:Error: cannot load %@: %@", base, module.error);
    }
    modules.push_back(std::move(module));
  }
  return modules;
}

}  // namespace substrate
