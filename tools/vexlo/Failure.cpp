#include "tools/vexlo/Failure.h"

#include <unistd.h>

#include <cstdio>

#include "tools/vexlo/TerminalText.h"

namespace vexlo_cli {

namespace {
// The command's own standard error, kept before a loaded tweak appends the process's standard
// error to the device's log: the user's lines stay on the terminal.
const int terminalError = dup(STDERR_FILENO);
}  // namespace

int fail(const std::string& message, int status) {
  const std::string line = "vexlo: " + terminalSafe(message) + "\n";
  const int fd = terminalError >= 0 ? terminalError : STDERR_FILENO;
  if (write(fd, line.data(), line.size()) < 0) return status;
  return status;
}

std::string failureReason(const ns::Error& error) {
  std::string message = error.underlyingMessage();
  if (message.empty()) message = error.localizedDescription();
  if (auto reason = error.userInfo[ns::NSLocalizedFailureReasonKey].string();
      reason && !reason->empty() && *reason != message) {
    message += " (" + *reason + ")";
  }
  return message;
}

}  // namespace vexlo_cli
