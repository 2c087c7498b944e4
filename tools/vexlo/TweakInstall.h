// Puts the tweak and its filter where the device's injection platform looks for them.
#pragma once

#include <string>

namespace vexlo_cli {

// Installs the built tweak module as "/Library/MobileSubstrate/DynamicLibraries/Vexlo.dylib" with
// its filter "Vexlo.plist" (SpringBoard, Messages, Phone, FaceTime) when the device has none or
// other bytes there, and the settings bundle (BundleInstall.h). The module is written whole or not
// at all. The process then trusts the device's copies of the tweak and the bundle, as long as their
// bytes are this installation's (LoadableModule.h). False with *error (one line) on failure.
bool installTweak(std::string* error);

}  // namespace vexlo_cli
