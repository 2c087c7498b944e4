// Puts the settings bundle where the device's Settings app finds it.
#pragma once

#include <string>

namespace vexlo_cli {

// Installs the built settings bundle (its module, Info.plist and page definitions) into
// "/System/Library/PreferenceBundles/VexloSettings.bundle/" and its pane's entry into
// "/Library/PreferenceLoader/Preferences/VexloSettings.plist", each file when the device has none
// or other bytes there; pictures already there stay. Each file is written whole or not at all. The
// process trusts the bundle's module while its bytes are this installation's. False with *error
// (one line) on failure.
bool installSettingsBundle(std::string* error);

}  // namespace vexlo_cli
