#include "tools/vexlo/Failure.h"

#include <cstdio>

namespace vexlo_cli {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "vexlo: %s\n", message.c_str());
  return status;
}

}  // namespace vexlo_cli
