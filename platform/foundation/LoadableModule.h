// Loading code that lies in the device folder: the injection platform's modules and the Settings
// app's bundles.
//
// A device folder is data (copied from a phone, restored from a backup, sent by someone else), yet
// a module loaded from it runs its constructors with the user's rights on the host. So a process
// loads only the modules it was told to trust, each compared byte for byte with the file it is
// meant to be; any other module is refused, unless the user has said that the device's modules are
// trusted.
//
// Thread-safe; the trust is set up before modules load and kept for the life of the process.
#pragma once

#include <string>
#include <string_view>

namespace ns {

// The module at the device path may load when its contents equal the file at the host path.
void trustModule(std::string_view devicePath, std::string hostFile);
// Every module of the device may load, whatever its contents (the user's explicit choice).
void trustDeviceModules(bool trusted);

enum class ModuleLoading {
  Loaded,     // loaded now or before; its constructors have run
  Untrusted,  // not loaded: no trust covers it
  Failed,     // not loaded: missing, unreadable or refused by the loader
};

// Loads the module at the device path (links resolved inside the device folder) for the life of
// the process; a path loaded before answers Loaded at once. The file is opened once: what is
// compared is what is loaded. *reason says why it was not loaded.
ModuleLoading loadModule(std::string_view devicePath, std::string* reason = nullptr);

}  // namespace ns
