#include "libvexlo/VexloSettings.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

VexloSettings& VexloSettings::sharedSettings() {
  // A function-local static is initialised once even when threads race for it.
  static VexloSettings* shared = [] {
    VXLogInfo("Initiallizing settings for first time..");
    return new VexloSettings;
  }();
  return *shared;
}

VexloSettings::VexloSettings() { loadSettings(); }

std::string VexloSettings::readerPath() {
  return ns::appendingPathComponent(ns::appendingPathComponent("User", "Library/Preferences"),
                                    kVexloSettingsFileName);
}

std::optional<ns::Dictionary> VexloSettings::settingsDictionary(const std::string& path,
                                                                const std::string& /*appID*/) {
  return ns::PropertyList::readDictionary(path);
}

void VexloSettings::loadSettings() {
  const ns::Dictionary settings = settingsDictionary(readerPath(), "").value_or(ns::Dictionary{});
  setIsVexloEnabled(settings[kVexloEnabledKey].boolValue());
  setIsVexloEnabledMessages(settings[kVexloEnabledMessagesKey].boolValue());
  setIsVexloEnabledPhone(settings[kVexloEnabledPhoneKey].boolValue());
  setMsgDefaultFileFormat(
      static_cast<uint64_t>(settings[kVexloDefaultFileFormatKey].integerValue()));
  setMsgDefaultDateSortOrder(
      static_cast<uint64_t>(settings[kVexloDefaultDateSortOrderKey].integerValue()));
}
