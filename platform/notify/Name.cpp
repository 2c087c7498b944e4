/*
 * Refuses, with a logged error, an empty notification name or one longer than kMaxNameLength
 * bytes; a name of exactly that length passes.
 */
#include "platform/notify/Name.h"

#include "platform/foundation/Log.h"
#include "platform/notify/Notify.h"

namespace notify::detail {

bool acceptableName(const std::string& name) {
  if (name.empty()) {
    NSLogError("A notification needs a name.");
    return false;
  }
  if (name.size() > kMaxNameLength) {
    NSLogError("Notification name of %zu bytes is longer than the limit of %zu bytes.", name.size(),
               kMaxNameLength);
    return false;
  }
  return true;
}

}  // namespace notify::detail
