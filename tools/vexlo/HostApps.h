// The phone's applications that `vexlo app` can start.
#pragma once

#include <optional>
#include <string>

namespace vexlo_cli {

struct HostApp {
  std::string name;              // "messages"
  std::string bundleIdentifier;  // "com.apple.MobileSMS"
};

// The application of that name (springboard, messages, phone, facetime, preferences).
std::optional<HostApp> hostAppNamed(const std::string& name);
// The names, for usage texts.
std::string hostAppNames();

// Registers the classes the application has on the running system version, before anything is
// loaded into it: the interface classes, then the application's own.
void registerHostClasses(const HostApp& app);

}  // namespace vexlo_cli
