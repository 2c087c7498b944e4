/*
 * Reports whether the running system is at or above a given major version, and exposes two
 * switches. The version string is parsed to a number and compared as a float, and each isIOS
 * helper fixes one threshold. The Vexlo switch reads the shared settings.
 */
#include "libvexlo/VexloUtilsPlatform.h"

#include "libvexlo/VexloSettings.h"
#include "platform/device/Process.h"

namespace VexloUtils {

bool versionCheck(float version) {
  // Compared in single precision, as the version is given.
  const auto running = static_cast<float>(
      device::SystemVersion::parse(device::Process::current().systemVersion()).number);
  return running >= version;
}

// Each helper compares against the same parsed number. For example, a running "13.5.1" reads as
// 13.5, which passes isIOS13 and fails isIOS14.
bool isIOS_6() { return versionCheck(6.0f); }
bool isIOS_7() { return versionCheck(7.0f); }
bool isIOS_8() { return versionCheck(8.0f); }
bool isIOS9() { return versionCheck(9.0f); }
bool isIOS10() { return versionCheck(10.0f); }
bool isIOS11() { return versionCheck(11.0f); }
bool isIOS12() { return versionCheck(12.0f); }
bool isIOS13() { return versionCheck(13.0f); }
bool isIOS14() { return versionCheck(14.0f); }

bool isVexloOnlyOn() { return VexloSettings::sharedSettings().isVexloEnabled(); }
bool anyCustomAppInstalled() { return false; }

}  // namespace VexloUtils
