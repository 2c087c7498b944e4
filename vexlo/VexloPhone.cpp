#include "vexlo/VexloPhone.h"

#include "libvexlo/VexloSettings.h"

namespace {
// The Phone hooks keep their own copy of the main switch.
bool isVexloEnabled() { return VexloSettings::sharedSettings().isVexloEnabled(); }
}  // namespace

bool isVexloEnabledPhone() {
  return isVexloEnabled() && VexloSettings::sharedSettings().isVexloEnabledPhone();
}
