// Version tests and small switches.
#pragma once

namespace VexloUtils {

// True when the running system's version, read as a float parser reads a leading decimal number
// ("10.3.1" is 10.3), is at least the given one.
bool versionCheck(float version);
bool isIOS_6();
bool isIOS_7();
bool isIOS_8();
bool isIOS9();
bool isIOS10();
bool isIOS11();
bool isIOS12();
bool isIOS13();
bool isIOS14();

// The shared settings' main switch.
bool isVexloOnlyOn();
// No custom application is ever reported.
bool anyCustomAppInstalled();

}  // namespace VexloUtils
