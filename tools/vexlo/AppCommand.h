// `vexlo app NAME`: starts one process of the phone on the device folder and drives it.
#pragma once

#include <optional>
#include <string>

namespace vexlo_cli {

struct AppOptions {
  std::string name;                          // springboard, messages, phone, facetime, preferences
  std::optional<std::string> systemVersion;  // overrides the device's
  std::optional<std::string> script;         // actions from this file instead of standard input
  bool trustDeviceModules = false;  // load the device's other modules and settings bundles too
};

int runApp(const std::string& folder, const AppOptions& options);

}  // namespace vexlo_cli
