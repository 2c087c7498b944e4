// Where the command finds the product it puts into a device: the tweak module, the settings
// bundle (its module, Info.plist and page definitions), the bundle's pictures and the pane's
// PreferenceLoader entry.
//
// An installed command (<prefix>/bin/vexlo) finds them in <prefix>/lib/vexlo/, as the package
// lays them out; a command run from its build tree finds them where the build wrote them. Each
// part is looked up on its own, installed place first.
#pragma once

#include <filesystem>

namespace vexlo_cli {

struct ProductFiles {
  std::filesystem::path tweakModule;      // Vexlo.dylib
  std::filesystem::path settingsBundle;   // the VexloSettings.bundle folder
  std::filesystem::path bundlePictures;   // a folder holding the bundle's *.png
  std::filesystem::path preferenceEntry;  // PreferenceLoader/VexloSettings.plist
};

// The parts for the running command (found once).
const ProductFiles& productFiles();

// The parts for a command at that path: "<dir>/../lib/vexlo/..." where they exist there, else
// the build tree's.
ProductFiles productFilesFor(const std::filesystem::path& executable);

}  // namespace vexlo_cli
