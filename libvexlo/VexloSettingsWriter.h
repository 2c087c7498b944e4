// Changing the settings file the way the settings pane does. The pane's pages and the `vexlo
// settings set` command both come here, so a change made either way is written and announced
// alike.
#pragma once

#include <optional>
#include <string>

#include "libvexlo/VexloSettings.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace VexloSettingsWriter {

// The file the pane writes: the process's home + "Library/Preferences" + "com.kelbrin.vexlo.plist".
std::string settingsFilePath();

// Writes the changed keys over the file as it is now (an absent file starts empty), under the
// settings lock and atomically, as a binary property list, so a key another process wrote in the
// meantime survives and no reader ever sees half a file. A file that exists but cannot be read is
// left alone (Unreadable). When the file was not written the pane's error line is logged. On
// Written or Unchanged, *result (if given) holds the file's dictionary as written.
VexloSettings::Update write(const ns::Dictionary& changes, ns::Error* error = nullptr,
                            ns::Dictionary* result = nullptr);

// The system-wide notification the pane's page definitions post after the key's control changed,
// or empty when the key has none.
std::string notificationForKey(const std::string& key);

// One value changed as the Settings app changes it for the pane: written, then (only when
// written) the key's notification posted system-wide and this process's settings reloaded.
VexloSettings::Update changeSetting(const std::string& key, const ns::Value& value,
                                    ns::Error* error = nullptr);

}  // namespace VexloSettingsWriter
