// The tweak's start-up work and its answers to settings changes, in SpringBoard and Messages.
#pragma once

#include <string>

// Moves the reports of the older report folder into the Messages container's report folder.
void createVexloDirectory();
// Creates the settings file at the path with the defaults, or adds the defaults that a file lacks;
// keys the file already has, known or not, stay as they are.
void checkAndCreateSettingsFile(const std::string& path);
// SpringBoard's work at load: the migration, then the settings file in the process's home.
void vexloSpringBoardStartup();

bool isVexloEnabled();
bool isVexloEnabledMessages();

// System-wide notification callbacks. Each logs, reloads the shared settings where it must, and
// re-posts the name on the process's own notification center where open screens listen.
void vexloSettingsChangedCallBack(const std::string& name);
void vexloMessageSettingsChangedCallBack(const std::string& name);
void vexloReportFileDeletedCallBack(const std::string& name);

// Registers the callbacks that belong to the process: the settings switches in every process with
// a bundle identifier, the Messages settings and report deletions in Messages, Phone and FaceTime.
void registerVexloObservers(const std::string& bundleIdentifier);

// The folder older versions kept reports in.
inline constexpr const char* kVexloOldReportsFolder = "/var/mobile/Library/Vexlo/";
