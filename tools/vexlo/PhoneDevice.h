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
// databases. False with *error set (one line) when the folder is missing or holds no device.
// `systemVersion` overrides the device's own.
bool startPhoneProcess(const std::string& hostFolder, const std::string& bundleIdentifier,
                       std::string* error,
                       const std::optional<std::string>& systemVersion = std::nullopt);

}  // namespace vexlo_cli
