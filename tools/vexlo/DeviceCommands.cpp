// The commands that play SpringBoard and the Messages conversation list.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "libvexlo/VexloUtilsMessages.h"
#include "platform/device/Process.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/substrate/Injection.h"
#include "tools/vexlo/Commands.h"
#include "tools/vexlo/Conversations.h"
#include "tools/vexlo/DeviceBoot.h"
#include "tools/vexlo/Failure.h"
#include "tools/vexlo/HostApps.h"
#include "tools/vexlo/PhoneDevice.h"
#include "tools/vexlo/TerminalText.h"
#include "tools/vexlo/TweakInstall.h"

namespace vexlo_cli {

int runSpringBoard(const std::string& folder, bool trustDeviceModules) {
  std::string error;
  if (!startSpringBoardProcess(folder, &error)) return fail(error);
  if (!installTweak(&error)) return fail(error);
  ns::trustDeviceModules(trustDeviceModules);
  // SpringBoard's start-up work is the tweak's: its constructor does it as the module loads.
  registerHostClasses(*hostAppNamed("springboard"));
  for (const auto& module : substrate::loadModulesFor(device::kSpringBoard)) {
    // Another module of the device was skipped (and logged); the start-up work needs only ours.
    if (!module.loaded && !module.untrusted) {
      return fail("cannot load " + module.name + ": " + module.error);
    }
  }
  if (!recordDeviceBooted(&error)) return fail(error);
  return kExitSuccess;
}

int runConversations(const std::string& folder, bool json) {
  std::string error;
  if (!startPhoneProcess(folder, device::kMessages, &error)) return fail(error);
  if (!checkMessageDatabase(&error)) return fail(error);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& conversation : deviceConversations()) {
    const int64_t count = VexloUtils::totalMessageCount(*conversation);
    const auto& guids = conversation->chat().guids;
    if (json) {
      list.push_back({{"id", shortId(*conversation)},
                      {"name", conversation->displayName()},
                      {"messages", count},
                      {"guids", guids}});
      continue;
    }
    std::string joined;
    for (const auto& guid : guids) joined += (joined.empty() ? "" : " ") + guid;
    std::printf("%s  %-30s %8lld  %s\n", shortId(*conversation).c_str(),
                terminalSafe(conversation->displayName()).c_str(), static_cast<long long>(count),
                terminalSafe(joined).c_str());
  }
  // Device text may hold invalid UTF-8: it is replaced, never a reason to stop.
  if (json) {
    std::printf("%s\n", list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
  return kExitSuccess;
}

}  // namespace vexlo_cli
