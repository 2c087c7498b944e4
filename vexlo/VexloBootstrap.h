// What the tweak does when a host process loads it: the log, SpringBoard's start-up work, the
// hooks that fit the process and the system version, and the observers.
#pragma once

// The first constructor: runs in every process that loads the tweak; nothing without a bundle
// identifier.
void vexloConstructor();
// The second constructor: the Phone integration.
void vexloPhoneConstructor();

// The device's log file, where standard error is appended from then on.
inline constexpr const char* kVexloLogPath = "/tmp/Vexlo.log";
// Appends standard error to the log file. A link in place of the file is not followed.
bool redirectStandardErrorToLog();

// The hook tables.
void installCommonMessagesHooks();
void installLegacyTranscriptHooks();
void installChatControllerHooks();  // with the navigation bar's canvas hooks
void installNavbarCanvasHooks();
void installPhoneHooks();
