#include "tools/vexlo/Failure.h"

#include <unistd.h>

#include <cstdio>

namespace vexlo_cli {

namespace {
// The command's own standard error, kept before a loaded tweak appends the process's standard
// error to the device's log: the user's lines stay on the terminal.
const int terminalError = dup(STDERR_FILENO);
}  // namespace

int fail(const std::string& message, int status) {
  const std::string line = "vexlo: " + message + "\n";
  const int fd = terminalError >= 0 ? terminalError : STDERR_FILENO;
  if (write(fd, line.data(), line.size()) < 0) return status;
  return status;
}

}  // namespace vexlo_cli
