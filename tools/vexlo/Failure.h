// How a command ends: success, a failure with one clear line, or a usage error.
#pragma once

#include <string>

namespace vexlo_cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Writes "vexlo: <message>" on standard error and returns the exit status.
int fail(const std::string& message, int status = kExitFailure);

}  // namespace vexlo_cli
