// The rule for notification names, shared by posting and observing.
#pragma once

#include <string>

namespace notify::detail {

// True for a name that fits one datagram; otherwise logs why it is refused.
bool acceptableName(const std::string& name);

}  // namespace notify::detail
