// A Messages process for the settings tests.
//
//   vexlo_settings_peer <device-folder> <count>
//     Becomes Messages on the device, registers the tweak's observers, writes "ready", then
//     writes "reposted <name> format=<f> order=<o> enabled=<e>" for every notification that the
//     tweak re-posts in-process, and "settings <name> ..." for the settings switches. Exits 0
//     after <count> lines, 3 when they do not come in time.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libvexlo/VexloSettings.h"
#include "platform/device/Process.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/notify/Notify.h"
#include "vexlo/Vexlo.h"

namespace {
void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string state() {
  VexloSettings& s = VexloSettings::sharedSettings();
  return "format=" + std::to_string(VXFileFormatCode(s.msgDefaultFileFormat())) +
         " order=" + std::to_string(VXSortOrderCode(s.msgDefaultDateSortOrder())) +
         " enabled=" + std::to_string(isVexloEnabledMessages());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <device-folder> <count>\n", argv[0]);
    return 1;
  }
  if (!device::Process::start(argv[1], {device::kMessages, "14.4", std::nullopt, 2.0})) return 2;
  VexloSettings::sharedSettings();
  registerVexloObservers(device::kMessages);
  long seen = 0;
  for (const char* name : {kVexloFileFormatChangedNotification, kVexloDateSortChangedNotification,
                           kVexloReportFileDeletedNotification}) {
    ns::NotificationCenter::defaultCenter().addObserver(name, [&](const ns::Notification& n) {
      ++seen;
      say("reposted " + n.name + " " + state());
    });
  }
  // The main switches are not re-posted; watch them through a second observer of our own, which
  // runs after the tweak's because it registered later.
  for (const char* name : {kVexloEnabledNotification, kVexloMessagesEnabledNotification}) {
    notify::addObserver(name, [&](const std::string& n) {
      ++seen;
      say("settings " + n + " " + state());
    });
  }
  say("ready");
  const long count = std::atol(argv[2]);
  return dispatch::runMainLoopUntil([&] { return seen >= count; }, 10) ? 0 : 3;
}
