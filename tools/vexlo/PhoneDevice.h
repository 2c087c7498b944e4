// Opening a device folder as one process of the phone.
#pragma once

#include <optional>
#include <string>

namespace vexlo_cli {

// Where a command finds its device folder: --device, else VEXLO_DEVICE, else ./device.
std::string deviceFolderFrom(const std::string& option);

// Checks that the folder holds a device (a message database or an address book), makes what else
// the phone would have (the User link, the data containers of the host applications, the settings
// bundle's pictures) and becomes the process with the bundle identifier: the file manager maps
// into the folder, product log lines go to the device's "/tmp/Vexlo.log". Never touches the
// databases. A device that never had SpringBoard's start-up work gets it first, as a phone runs
// it before any app (DeviceBoot.h). False with *error set (one line) when the folder is missing,
// holds no device or the start-up work failed. `systemVersion` overrides the device's own.
bool startPhoneProcess(const std::string& hostFolder, const std::string& bundleIdentifier,
                       std::string* error,
                       const std::optional<std::string>& systemVersion = std::nullopt);

// The same for the command that does SpringBoard's start-up work itself: no start-up work first.
bool startSpringBoardProcess(const std::string& hostFolder, std::string* error);

}  // namespace vexlo_cli
