// How a command ends: success, a failure with one clear line, or a usage error.
#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace vexlo_cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Writes "vexlo: <message>" on standard error, as one line with device text shown safely (see
// TerminalText.h), and returns the exit status.
int fail(const std::string& message, int status = kExitFailure);

// What an error from the library says: its message, and the reason behind it when it gives one
// ("Unable to generate. (No space left on device)").
std::string failureReason(const ns::Error& error);

}  // namespace vexlo_cli
