/*
 * Writes go through VexloSettings::updateSettingsFile, which holds the lock for one read, change
 * and write. Inside the change step, write lays the given keys over the file's dictionary and
 * copies the result out. changeSetting builds on write. After a real write it reloads this
 * process's shared settings first and only then posts the key's notification.
 */
#include "libvexlo/VexloSettingsWriter.h"

#include "libvexlo/VXLog.h"
#include "platform/device/Process.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/notify/Notify.h"

namespace VexloSettingsWriter {

std::string settingsFilePath() {
  return ns::appendingPathComponent(
      ns::appendingPathComponent(device::Process::current().homeDirectory(), "Library/Preferences"),
      kVexloSettingsFileName);
}

VexloSettings::Update write(const ns::Dictionary& changes, ns::Error* error,
                            ns::Dictionary* result) {
  const std::string path = settingsFilePath();
  ns::Dictionary written;
  auto update = VexloSettings::updateSettingsFile(
      path, ns::PropertyList::Format::Binary,
      [&](ns::Dictionary& settings) {
        for (const auto& [key, value] : changes) settings.set(key, value);
        // The merged dictionary only exists inside the change step, so it is copied out here. On
        // Unreadable this step never runs, so written stays empty and *result is left untouched.
        written = settings;
        return true;
      },
      error);
  if (update == VexloSettings::Update::Written || update == VexloSettings::Update::Unchanged) {
    if (result) *result = std::move(written);
  } else {
    VXLogLine("com.kelbrin.Vexlo: Error => Unable to save settings to %@ and settings: %@", path,
              changes);
  }
  return update;
}

std::string notificationForKey(const std::string& key) {
  // The Phone switch announces itself as the main switch does: every process reloads.
  if (key == kVexloEnabledKey || key == kVexloEnabledPhoneKey) return kVexloEnabledNotification;
  if (key == kVexloEnabledMessagesKey) return kVexloMessagesEnabledNotification;
  if (key == kVexloDefaultFileFormatKey) return kVexloFileFormatChangedNotification;
  if (key == kVexloDefaultDateSortOrderKey) return kVexloDateSortChangedNotification;
  // Keys without a notification give an empty name, and changeSetting then posts nothing.
  return "";
}

VexloSettings::Update changeSetting(const std::string& key, const ns::Value& value,
                                    ns::Error* error) {
  auto update = write(ns::Dictionary{{key, value}}, error);
  // Unchanged also returns here. Neither the reload nor the notification happens unless the file
  // was actually written.
  if (update != VexloSettings::Update::Written) return update;
  // The reload comes before the post, so this process's snapshot already holds the new value when
  // other processes hear of the change.
  VexloSettings::sharedSettings().loadSettings();
  if (const std::string name = notificationForKey(key); !name.empty()) notify::post(name);
  return update;
}

}  // namespace VexloSettingsWriter
