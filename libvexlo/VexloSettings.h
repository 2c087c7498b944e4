// The user's settings, read from the one settings file that every process shares.
//
// Threads: the values live in one immutable snapshot that loadSettings (from a notification) and
// the setters replace whole, under a lock. A reader that needs several values takes snapshot()
// once and sees them all from one reload, never half of one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "libvexlo/VXReportRequest.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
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
  // The values of one load (or one change), never changed afterwards. A new Snapshot holds what
  // the reader takes for a key the file lacks: the one source of those values. The file stores
  // the format and the order as codes (VXReportRequest.h); a format code other than 0, 1, 2 reads
  // as a missing key, and any order code other than 0 as newest first.
  struct Snapshot {
    bool isVexloEnabled = false;
    bool isVexloEnabledMessages = false;
    bool isVexloEnabledPhone = false;
    FileFormat msgDefaultFileFormat = FileFormat::CSV;
    SortOrder msgDefaultDateSortOrder = SortOrder::OldestFirst;
  };

  // The process's settings, created and loaded on first use.
  static VexloSettings& sharedSettings();

  // A new instance with the file already loaded.
  VexloSettings();
  VexloSettings(const VexloSettings&) = delete;
  VexloSettings& operator=(const VexloSettings&) = delete;

  // Re-reads the file. A missing or unreadable file reads as a new Snapshot: every switch off,
  // CSV, oldest first.
  void loadSettings();

  // What the reader takes for the key when the file lacks it (a new Snapshot's value), so that a
  // page showing the settings shows what the app will do; null for a key the reader ignores.
  static ns::Value valueWhenMissing(std::string_view key);

  // The property list at the path as a dictionary, or nothing when it cannot be read. The
  // identifier is not used.
  static std::optional<ns::Dictionary> settingsDictionary(const std::string& path,
                                                          const std::string& appID);

  // The path every process reads: "User/Library/Preferences/com.kelbrin.vexlo.plist", resolved
  // against the device's root, where "User" leads to the mobile user's home.
  static std::string readerPath();

  // Every writer of the settings file (the settings pane, SpringBoard's provisioning) holds this
  // lock from reading the file until its changed copy is in place, so that two writers in
  // different processes never lose each other's change. The lock is a lock file beside the
  // settings file; nothing (logged) when it cannot be made, and the writer goes on without it.
  static std::unique_ptr<ns::FileLock> lockSettingsFile(const std::string& path);

  enum class Update { Written, Unchanged, Unreadable, WriteFailed };
  // One read-change-write of the settings file at path, under lockSettingsFile: the file's
  // dictionary (empty when there is no file) goes to change, and when change returns true the
  // result is written back atomically in the given form. A file that exists but is not a
  // readable dictionary is left as it is (Unreadable) and change is not called.
  static Update updateSettingsFile(const std::string& path, ns::PropertyList::Format format,
                                   const std::function<bool(ns::Dictionary& settings)>& change,
                                   ns::Error* error = nullptr);

  // All values from one load.
  std::shared_ptr<const Snapshot> snapshot() const;

  bool isVexloEnabled() const { return snapshot()->isVexloEnabled; }
  bool isVexloEnabledMessages() const { return snapshot()->isVexloEnabledMessages; }
  bool isVexloEnabledPhone() const { return snapshot()->isVexloEnabledPhone; }
  FileFormat msgDefaultFileFormat() const { return snapshot()->msgDefaultFileFormat; }
  SortOrder msgDefaultDateSortOrder() const { return snapshot()->msgDefaultDateSortOrder; }

  // Each changes the object in memory only, by swapping in a changed copy.
  void setIsVexloEnabled(bool value);
  void setIsVexloEnabledMessages(bool value);
  void setIsVexloEnabledPhone(bool value);
  void setMsgDefaultFileFormat(FileFormat value);
  void setMsgDefaultDateSortOrder(SortOrder value);

 private:
  template <typename Change>
  void change(Change change);
  mutable std::mutex mutex_;
  std::shared_ptr<const Snapshot> snapshot_;  // guarded by mutex_; never null
};
