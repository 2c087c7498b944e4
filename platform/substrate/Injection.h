// The injection platform of a host process: loads the modules whose filter names the process.
//
// Modules live in the device's "/Library/MobileSubstrate/DynamicLibraries/" as NAME.dylib with a
// filter NAME.plist ({Filter = {Bundles = (bundle identifiers)}}). Loading runs the module's
// constructors on the calling thread, as on the phone; modules stay loaded for the life of the
// process. Only trusted modules load (see platform/foundation/LoadableModule.h): the others are
// listed in the log and skipped.
#pragma once

#include <string>
#include <vector>

namespace substrate {

inline constexpr const char* kDynamicLibrariesFolder = "/Library/MobileSubstrate/DynamicLibraries";

struct LoadedModule {
  std::string name;  // "Vexlo"
  bool loaded = false;
  bool untrusted = false;  // skipped: no trust covers it
  std::string error;       // the reason when not loaded
};

// Loads, in name order, every trusted module whose filter's Bundles array holds the identifier. A
// process without a bundle identifier loads nothing. Skipped modules and failures are logged and
// reported, never fatal.
std::vector<LoadedModule> loadModulesFor(const std::string& bundleIdentifier);

// Whether the filter property list at the device path names the bundle identifier.
bool filterMatches(const std::string& filterPath, const std::string& bundleIdentifier);

}  // namespace substrate
