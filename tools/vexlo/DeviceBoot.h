// A phone runs SpringBoard's start-up work (the old reports moved, the settings file completed,
// so the tweak is on) before any app. A device folder gets the same: the first command that
// reads it has that work done, once, before it becomes its own process of the phone.
#pragma once

#include <string>

namespace vexlo_cli {

// Where the device records that SpringBoard's start-up work was done, and the lock that the
// commands starting at the same time take before they look; device paths.
inline constexpr const char* kBootedMarker = "/.vexlo-booted";
inline constexpr const char* kBootLock = "/.vexlo-boot.lock";

// Runs SpringBoard's start-up work in a SpringBoard process of its own (`vexlo springboard`)
// when the device has never had it. Under the boot lock: of two commands starting at once, one
// runs it and the other waits for it and then finds it done. The file manager's root must be the
// device folder. False with *error set (one line) when the work could not be done.
bool bootDeviceOnce(const std::string& folder, std::string* error);

// Records that SpringBoard's start-up work was done on the device (written atomically).
bool recordDeviceBooted(std::string* error);

}  // namespace vexlo_cli
