// The user's settings, read from the one settings file that every process shares.
//
// Threads: loadSettings may run (from a notification) while other threads read the properties;
// each property is one atomic word, so a reader sees the old or the new value.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// Keys of the settings file.
inline constexpr const char* kVexloSettingsFileName = "com.kelbrin.vexlo.plist";
inline constexpr const char* kVexloEnabledKey = "VexloEnabled";
inline constexpr const char* kVexloEnabledMessagesKey = "VexloEnabledMessages";
inline constexpr const char* kVexloEnabledPhoneKey = "VexloEnabledPhone";
inline constexpr const char* kVexloDefaultFileFormatKey = "VexloMessagesDefaultFileFormat";
inline constexpr const char* kVexloDefaultDateSortOrderKey = "VexloMessagesDefaultDateSortOrder";

// System-wide notification names.
inline constexpr const char* kVexloEnabledNotification = "com.kelbrin.VexloEnabled";
inline constexpr const char* kVexloMessagesEnabledNotification = "com.kelbrin.VexloMessagesEnabled";
inline constexpr const char* kVexloFileFormatChangedNotification =
    "com.kelbrin.VexloMessagesFileFormatChanged";
inline constexpr const char* kVexloDateSortChangedNotification =
    "com.kelbrin.VexloMessagesDateSortChanged";
inline constexpr const char* kVexloReportFileDeletedNotification =
    "com.kelbrin.VexloReportFileDeletedNotification";
inline constexpr const char* kAddressBookChangedNotification =
    "__ABDataBaseChangedByOtherProcessNotification";

class VexloSettings {
 public:
  // The process's settings, created and loaded on first use.
  static VexloSettings& sharedSettings();

  // A new instance with the file already loaded.
  VexloSettings();
  VexloSettings(const VexloSettings&) = delete;
  VexloSettings& operator=(const VexloSettings&) = delete;

  // Re-reads the file. A missing or unreadable file reads as every switch off and both defaults 0.
  void loadSettings();

  // The property list at the path as a dictionary, or nothing when it cannot be read. The
  // identifier is not used.
  static std::optional<ns::Dictionary> settingsDictionary(const std::string& path,
                                                          const std::string& appID);

  // The path every process reads: "User/Library/Preferences/com.kelbrin.vexlo.plist", resolved
  // against the device's root, where "User" leads to the mobile user's home.
  static std::string readerPath();

  bool isVexloEnabled() const { return enabled_; }
  bool isVexloEnabledMessages() const { return enabledMessages_; }
  bool isVexloEnabledPhone() const { return enabledPhone_; }
  uint64_t msgDefaultFileFormat() const { return defaultFileFormat_; }
  uint64_t msgDefaultDateSortOrder() const { return defaultDateSortOrder_; }

  void setIsVexloEnabled(bool value) { enabled_ = value; }
  void setIsVexloEnabledMessages(bool value) { enabledMessages_ = value; }
  void setIsVexloEnabledPhone(bool value) { enabledPhone_ = value; }
  void setMsgDefaultFileFormat(uint64_t value) { defaultFileFormat_ = value; }
  void setMsgDefaultDateSortOrder(uint64_t value) { defaultDateSortOrder_ = value; }

 private:
  std::atomic<bool> enabled_{false};
  std::atomic<bool> enabledMessages_{false};
  std::atomic<bool> enabledPhone_{false};
  std::atomic<uint64_t> defaultFileFormat_{0};
  std::atomic<uint64_t> defaultDateSortOrder_{0};
};
