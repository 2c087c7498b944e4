#include "libvexlo/VexloUtilsFiles.h"
#include "platform/foundation/DateFormatter.h"

namespace VexloUtils {

ns::DateFormatter& dateFormatter() {
  // Created once, on first use, and never destroyed: threads may format until the process ends.
  static ns::DateFormatter* formatter = new ns::DateFormatter;
  return *formatter;
}

}  // namespace VexloUtils
