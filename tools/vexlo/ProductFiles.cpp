/*
 * Finds each product part for the running executable. productFilesFor derives <prefix>/lib/vexlo
 * from the executable's grandparent folder. It then picks, part by part, the installed path when
 * it exists, else a build-tree path from the VEXLO_* macros. productFiles runs that once on the
 * /proc/self/exe link and keeps the result in a function-local static.
 */
#include "tools/vexlo/ProductFiles.h"

#include <system_error>

namespace vexlo_cli {

namespace fs = std::filesystem;

namespace {

// Errors from exists, such as a refused permission, land in ec and count as absent, so the built
// path is answered.
fs::path firstExisting(const fs::path& installed, const fs::path& built) {
  std::error_code ec;
  return fs::exists(installed, ec) ? installed : built;
}

}  // namespace

ProductFiles productFilesFor(const fs::path& executable) {
  // For an executable at "/usr/bin/vexlo" this gives "/usr/lib/vexlo".
  const fs::path lib = executable.parent_path().parent_path() / "lib" / "vexlo";
  const fs::path bundle = lib / "VexloSettings.bundle";
  std::error_code ec;
  ProductFiles files;
  files.tweakModule = firstExisting(lib / "Vexlo.dylib", VEXLO_TWEAK_MODULE);
  // The bundle counts as installed only with its module in it.
  files.settingsBundle =
      fs::is_regular_file(bundle / "VexloSettings", ec) ? bundle : fs::path(VEXLO_SETTINGS_BUNDLE);
  // The pictures folder is the parent of whichever Vexlo.png is found, so an installed bundle
  // holding Vexlo.png is its own pictures folder.
  files.bundlePictures =
      firstExisting(bundle / "Vexlo.png", fs::path(VEXLO_BUNDLE_RESOURCES) / "Vexlo.png")
          .parent_path();
  files.preferenceEntry = firstExisting(
      lib / "PreferenceLoader" / "VexloSettings.plist",
      fs::path(VEXLO_SETTINGS_BUNDLE).parent_path() / "PreferenceLoader" / "VexloSettings.plist");
  return files;
}

const ProductFiles& productFiles() {
  static const ProductFiles files = [] {
    std::error_code ec;
    // When the link cannot be read, the empty path's parents are empty, so the installed place
    // becomes the relative "lib/vexlo" under the current directory.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return productFilesFor(ec ? fs::path() : self);
  }();
  return files;
}

}  // namespace vexlo_cli
