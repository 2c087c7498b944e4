#include "vexlo/Vexlo.h"

#include "companion/KBUtils.h"
#include "libvexlo/VXLog.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloUtilsStorage.h"
#include "platform/device/Process.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/notify/Notify.h"
#include "vexlo/VexloSelectionActions.h"

namespace {

// The notification callbacks keep the C signature of the phone's notification center in their
// log lines.
constexpr const char* kSettingsChangedSignature =
    "void vexloSettingsChangedCallBack(CFNotificationCenterRef, void *, CFStringRef, const void *, "
    "CFDictionaryRef)";
constexpr const char* kMessageSettingsChangedSignature =
    "void vexloMessageSettingsChangedCallBack(CFNotificationCenterRef, void *, CFStringRef, const "
    "void *, "
    "CFDictionaryRef)";
constexpr const char* kReportFileDeletedSignature =
    "void vexloReportFileDeletedCallBack(CFNotificationCenterRef, void *, CFStringRef, const void "
    "*, CFDictionaryRef)";

// True when every file directly inside `source` is in `destination` with the same contents, so
// removing the source loses nothing.
bool everyFileIsIn(const std::string& source, const std::string& destination) {
  ns::FileManager& files = ns::FileManager::defaultManager();
  auto names = files.contentsOfDirectory(source);
  if (!names) return false;
  for (const std::string& name : *names) {
    const std::string from = ns::appendingPathComponent(source, name);
    if (files.isDirectory(from)) return false;  // never thrown away with the folder
    auto original = files.contentsAtPath(from);
    auto copy = files.contentsAtPath(ns::appendingPathComponent(destination, name));
    if (!original || !copy || *original != *copy) return false;
  }
  return true;
}

bool isHostApplication(const std::string& bundleIdentifier) {
  return bundleIdentifier == device::kMessages || bundleIdentifier == device::kPhone ||
         bundleIdentifier == device::kFaceTime;
}

}  // namespace

void createVexloDirectory() {
  const std::string oldFolder = ns::appendingPathComponent("/", kVexloOldReportsFolder);
  if (!ns::FileManager::defaultManager().fileExists(oldFolder)) return;
  auto container = KBUtils::applicationDataContainerDirectory(device::kMessages);
  if (!container) return;
  const std::string destination = *container + "/Library/Preferences/Vexlo";
  // The copy's own result tells only of its last file. The folder goes only when every one of its
  // files is at the destination (copied now or on an earlier start); otherwise it stays for the
  // next start.
  VexloUtils::copyFiles(oldFolder, destination);
  if (!everyFileIsIn(oldFolder, destination)) return;
  ns::Error error;
  if (!ns::FileManager::defaultManager().removeItem(oldFolder, &error)) {
    vexlo_log::common(ns::log::Level::Error, "void createVexloDirectory()", __LINE__,
                      "Error while deleting folde at %@. Error: %@", oldFolder,
                      error.description());
  }
}

void checkAndCreateSettingsFile(const std::string& path) {
  static const ns::Dictionary kDefaults{{kVexloEnabledKey, true},
                                        {kVexloEnabledMessagesKey, true},
                                        {kVexloDefaultFileFormatKey, 2},
                                        {kVexloDefaultDateSortOrderKey, 1}};
  const bool exists = ns::FileManager::defaultManager().fileExists(path);
  if (exists) VXLogShort("Settings file exists, checking version..");
  // Under the settings lock, so that a change the pane writes meanwhile is not lost. A file that
  // cannot be read as a dictionary is left untouched rather than replaced.
  auto result = VexloSettings::updateSettingsFile(
      path, ns::PropertyList::Format::XML, [&](ns::Dictionary& settings) {
        if (exists) {
          VXLogShort("Old settings file found, updating it with latest one. [settings count] => %d",
                     settings.size());
        }
        for (const auto& [key, value] : kDefaults) {
          if (!settings.contains(key)) settings.set(key, value);
        }
        return true;
      });
  if (result == VexloSettings::Update::Unreadable) {
    VXLogShort("Old settings file found, updating it with latest one. [settings count] => %d", 0);
  }
}

void vexloSpringBoardStartup() {
  createVexloDirectory();
  const std::string home = device::Process::current().homeDirectory();
  checkAndCreateSettingsFile(ns::appendingPathComponent(
      ns::appendingPathComponent(home, "Library/Preferences"), kVexloSettingsFileName));
}

bool isVexloEnabled() { return VexloSettings::sharedSettings().isVexloEnabled(); }

bool isVexloEnabledMessages() {
  return isVexloEnabled() && VexloSettings::sharedSettings().isVexloEnabledMessages();
}

void vexloSettingsChangedCallBack(const std::string& name) {
  vexlo_log::common(ns::log::Level::Information, kSettingsChangedSignature, __LINE__,
                    "Vexlo settings changed and changed setting is '%@'", name);
  VexloSettings::sharedSettings().loadSettings();
  // An open transcript follows the switch at once: switched off, it must not be left in the
  // extension's selection mode with the extension's controls and no way back to the list.
  vexlo_selection::followMessagesSwitch(isVexloEnabledMessages());
}

void vexloMessageSettingsChangedCallBack(const std::string& name) {
  vexlo_log::common(ns::log::Level::Information, kMessageSettingsChangedSignature, __LINE__,
                    "Vexlo settings changed and changed setting is '%@'", name);
  VexloSettings::sharedSettings().loadSettings();
  ns::NotificationCenter::defaultCenter().post(name);
}

void vexloReportFileDeletedCallBack(const std::string& name) {
  vexlo_log::common(ns::log::Level::Information, kReportFileDeletedSignature, __LINE__,
                    "Report file deleted notification '%@'", name);
  ns::NotificationCenter::defaultCenter().post(name);
}

void registerVexloObservers(const std::string& bundleIdentifier) {
  if (bundleIdentifier.empty()) return;
  notify::addObserver(kVexloEnabledNotification, vexloSettingsChangedCallBack);
  notify::addObserver(kVexloMessagesEnabledNotification, vexloSettingsChangedCallBack);
  if (!isHostApplication(bundleIdentifier)) return;
  notify::addObserver(kVexloFileFormatChangedNotification, vexloMessageSettingsChangedCallBack);
  notify::addObserver(kVexloDateSortChangedNotification, vexloMessageSettingsChangedCallBack);
  notify::addObserver(kVexloReportFileDeletedNotification, vexloReportFileDeletedCallBack);
}
