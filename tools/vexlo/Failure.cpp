#include "tools/vexlo/Failure.h"

#include <cstdio>

#include "tools/vexlo/TerminalText.h"

namespace vexlo_cli {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "vexlo: %s\n", terminalSafe(message).c_str());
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
