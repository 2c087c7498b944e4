/*
 * Maps the short application names of the command line to bundle identifiers, lists those names
 * for usage texts, and registers the classes an application needs before anything is loaded into
 * it. The lookup and the listing both read one fixed table in its order. Registration always adds
 * the interface classes first, then extra classes only for Messages or Phone.
 */
#include "tools/vexlo/HostApps.h"

#include <array>

#include "platform/chatkit/ChatKitHostClasses.h"
#include "platform/device/Process.h"
#include "platform/phone/PhoneApplication.h"
#include "platform/phone/PhoneHostClasses.h"
#include "platform/uikit/UIKit.h"

namespace vexlo_cli {

namespace {
// The table's order is both the search order and the order of the listed names.
const std::array<HostApp, 5> kApps{{{"springboard", device::kSpringBoard},
                                    {"messages", device::kMessages},
                                    {"phone", device::kPhone},
                                    {"facetime", device::kFaceTime},
                                    {"preferences", device::kPreferences}}};
}  // namespace

// Exact, case-sensitive match: "Messages" finds nothing and gives nullopt.
std::optional<HostApp> hostAppNamed(const std::string& name) {
  for (const HostApp& app : kApps) {
    if (app.name == name) return app;
  }
  return std::nullopt;
}

std::string hostAppNames() {
  std::string names;
  // The separator goes only between names, giving "springboard, messages, phone, facetime,
  // preferences".
  for (const HostApp& app : kApps) names += (names.empty() ? "" : ", ") + app.name;
  return names;
}

void registerHostClasses(const HostApp& app) {
  uikit::registerClasses();
  // Messages' classes depend on the current process's system version, so a process has to be
  // started before this call.
  if (app.bundleIdentifier == device::kMessages) {
    chatkit::registerHostClasses(device::Process::current().systemVersion());
  } else if (app.bundleIdentifier == device::kPhone) {
    phone::registerHostClasses();
    phone::PhoneApplication::registerClasses();
  }
}

}  // namespace vexlo_cli
