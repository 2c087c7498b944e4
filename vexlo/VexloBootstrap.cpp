/*
 * Sets up the tweak in each host process that has a bundle identifier. Standard error is appended
 * to the device's log, then SpringBoard runs its start-up work. Messages gets the common hooks
 * plus one further hook table, chosen by which controller class exists and the system version.
 * Every such process then registers its observers.
 */
#include "vexlo/VexloBootstrap.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/runtime/Runtime.h"
#include "vexlo/Vexlo.h"

bool redirectStandardErrorToLog() {
  const std::string path = ns::FileManager::defaultManager().hostPath(kVexloLogPath);
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Flushed first so that output still buffered goes to the old standard error and not into the
  // log.
  std::fflush(stderr);
  const bool moved = dup2(fd, STDERR_FILENO) >= 0;
  close(fd);
  return moved;
}

void vexloConstructor() {
  const std::string& identifier = device::Process::current().bundleIdentifier();
  if (identifier.empty()) return;
  redirectStandardErrorToLog();
  if (identifier == device::kSpringBoard) {
    vexloSpringBoardStartup();
  } else if (identifier == device::kMessages) {
    installCommonMessagesHooks();
    // The legacy table only when CKTranscriptController exists and isIOS14 is false; otherwise the
    // chat controller table if that class exists, and neither if it does not.
    if (objc::objc_getClass("CKTranscriptController") && !VexloUtils::isIOS14()) {
      installLegacyTranscriptHooks();
    } else if (objc::objc_getClass("CKChatController")) {
      installChatControllerHooks();
    }
  }
  registerVexloObservers(identifier);
}
