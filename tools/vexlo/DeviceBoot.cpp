#include "tools/vexlo/DeviceBoot.h"

#include <unistd.h>

#include <vector>

#include "platform/foundation/FileManager.h"
#include "tools/vexlo/RunSelf.h"

namespace vexlo_cli {

namespace {

// The child's one line without its "vexlo: " and line end.
std::string firstLine(std::string text) {
  if (auto end = text.find('\n'); end != std::string::npos) text.resize(end);
  constexpr std::string_view prefix = "vexlo: ";
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  return text;
}

}  // namespace

bool bootDeviceOnce(const std::string& folder, std::string* error) {
  ns::FileManager& files = ns::FileManager::defaultManager();
  if (files.fileExists(kBootedMarker)) return true;
  ns::Error failure;
  const auto lock = files.lockFile(kBootLock, &failure);
  if (!lock) {
    *error =
        "cannot lock the device for SpringBoard's start-up work: " + failure.localizedDescription();
    return false;
  }
  // Another command may have done it while this one waited for the lock.
  if (files.fileExists(kBootedMarker)) return true;
  std::string errors;
  // Its standard output is dropped: the command that asked keeps its own output to itself.
  const int status = runSelf({"springboard", "--device", folder}, STDERR_FILENO, &errors, true);
  if (status != 0 || !files.fileExists(kBootedMarker)) {
    *error = "SpringBoard's start-up work failed on the device" +
             (errors.empty() ? std::string() : ": " + firstLine(errors));
    return false;
  }
  return true;
}

bool recordDeviceBooted(std::string* error) {
  ns::Error failure;
  if (ns::FileManager::defaultManager().writeAtomically(
          kBootedMarker, "SpringBoard's start-up work was done on this device.\n", &failure))
    return true;
  *error =
      "cannot record SpringBoard's start-up work on the device: " + failure.localizedDescription();
  return false;
}

}  // namespace vexlo_cli
