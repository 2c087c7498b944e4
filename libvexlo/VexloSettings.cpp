/*
 * Holds the process's settings as an immutable snapshot behind a mutex. Readers take a shared
 * pointer to the current snapshot; each setter copies it, changes the copy and swaps it in, so no
 * reader sees a half-changed snapshot. The shared instance loads the preferences property list
 * once, on first use: loadSettings fills a fresh snapshot key by key through forEachKey and the
 * read overloads, and missing keys keep their defaults. updateSettingsFile does a locked read,
 * change and write of a settings file, and valueWhenMissing gives the default a key has when the
 * file lacks it.
 */
#include "libvexlo/VexloSettings.h"

#include "libvexlo/VXLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"

VexloSettings& VexloSettings::sharedSettings() {
  // A function-local static is initialised once even when threads race for it.
  static VexloSettings* shared = [] {
    VXLogInfo("Initiallizing settings for first time..");
    return new VexloSettings;
  }();
  return *shared;
}

// An empty snapshot is installed first, so snapshot_ is never null, even while loadSettings runs.
VexloSettings::VexloSettings() : snapshot_(std::make_shared<const Snapshot>()) { loadSettings(); }

std::string VexloSettings::readerPath() {
  // Gives the relative path User/Library/Preferences followed by the settings file name.
  return ns::appendingPathComponent(ns::appendingPathComponent("User", "Library/Preferences"),
                                    kVexloSettingsFileName);
}

std::optional<ns::Dictionary> VexloSettings::settingsDictionary(const std::string& path,
                                                                const std::string& /*appID*/) {
  return ns::PropertyList::readDictionary(path);
}

std::unique_ptr<ns::FileLock> VexloSettings::lockSettingsFile(const std::string& path) {
  // Hidden, so that nothing lists it; it is never removed, since a process that removes a lock
  // file could leave another one holding a lock on a file nobody else opens.
  const std::string lockPath = ns::appendingPathComponent(
      ns::deletingLastPathComponent(path), "." + ns::lastPathComponent(path) + ".lock");
  ns::Error error;
  auto lock = ns::FileManager::defaultManager().lockFile(lockPath, &error);
  if (!lock) {
    VXLogError("Unable to lock the settings file %@. Error: %@", path,
               error.localizedDescription());
  }
  // A lock that could not be taken is logged and returned as null, and updateSettingsFile carries
  // on without it.
  return lock;
}

VexloSettings::Update VexloSettings::updateSettingsFile(
    const std::string& path, ns::PropertyList::Format format,
    const std::function<bool(ns::Dictionary& settings)>& change, ns::Error* error) {
  // The lock is held until return, so it covers the read, the change and the write.
  const auto lock = lockSettingsFile(path);
  ns::Dictionary settings;
  // A missing file starts from an empty dictionary; an existing file that cannot be read returns
  // Unreadable and is not overwritten.
  if (ns::FileManager::defaultManager().fileExists(path)) {
    auto existing = settingsDictionary(path, "");
    if (!existing) return Update::Unreadable;
    settings = std::move(*existing);
  }
  // change returns false to leave the file untouched.
  if (!change(settings)) return Update::Unchanged;
  return ns::PropertyList::write(path, settings, format, error) ? Update::Written
                                                                : Update::WriteFailed;
}

std::shared_ptr<const VexloSettings::Snapshot> VexloSettings::snapshot() const {
  // Only the pointer copy is guarded; the caller keeps that snapshot alive after the lock is
  // released.
  std::lock_guard lock(mutex_);
  return snapshot_;
}

template <typename Change>
void VexloSettings::change(Change change) {
  std::lock_guard lock(mutex_);
  // Changes are made on a copy, so snapshots already handed out never change.
  auto changed = std::make_shared<Snapshot>(*snapshot_);
  change(*changed);
  snapshot_ = std::move(changed);
}

void VexloSettings::setIsVexloEnabled(bool value) {
  change([&](Snapshot& s) { s.isVexloEnabled = value; });
}
void VexloSettings::setIsVexloEnabledMessages(bool value) {
  change([&](Snapshot& s) { s.isVexloEnabledMessages = value; });
}
void VexloSettings::setIsVexloEnabledPhone(bool value) {
  change([&](Snapshot& s) { s.isVexloEnabledPhone = value; });
}
void VexloSettings::setMsgDefaultFileFormat(FileFormat value) {
  change([&](Snapshot& s) { s.msgDefaultFileFormat = value; });
}
void VexloSettings::setMsgDefaultDateSortOrder(SortOrder value) {
  change([&](Snapshot& s) { s.msgDefaultDateSortOrder = value; });
}

namespace {

// Each key of the file with the Snapshot field it fills.
template <typename Visit>
void forEachKey(VexloSettings::Snapshot& s, Visit visit) {
  visit(kVexloEnabledKey, s.isVexloEnabled);
  visit(kVexloEnabledMessagesKey, s.isVexloEnabledMessages);
  visit(kVexloEnabledPhoneKey, s.isVexloEnabledPhone);
  visit(kVexloDefaultFileFormatKey, s.msgDefaultFileFormat);
  visit(kVexloDefaultDateSortOrderKey, s.msgDefaultDateSortOrder);
}

void read(const ns::Value& stored, bool& field) { field = stored.boolValue(); }
// A code that names no format leaves the field as a missing key does.
void read(const ns::Value& stored, FileFormat& field) {
  // value_or(field) keeps the current value, which is the default at load time.
  field = VXFileFormatFromCode(stored.integerValue()).value_or(field);
}
void read(const ns::Value& stored, SortOrder& field) {
  field = VXSortOrderFromCode(stored.integerValue());
}
ns::Value boxed(bool field) { return ns::Value(field); }
ns::Value boxed(FileFormat field) { return ns::Value(VXFileFormatCode(field)); }
ns::Value boxed(SortOrder field) { return ns::Value(VXSortOrderCode(field)); }

}  // namespace

void VexloSettings::loadSettings() {
  // A missing or unreadable file yields an empty dictionary, and so every default.
  const ns::Dictionary settings = settingsDictionary(readerPath(), "").value_or(ns::Dictionary{});
  auto loaded = std::make_shared<Snapshot>();
  forEachKey(*loaded, [&settings](const char* key, auto& field) {
    if (const ns::Value* stored = settings.get(key)) read(*stored, field);
  });
  // The lock is taken only for the swap; the file is read outside it.
  std::lock_guard lock(mutex_);
  snapshot_ = std::move(loaded);
}

ns::Value VexloSettings::valueWhenMissing(std::string_view key) {
  Snapshot missing;
  ns::Value value;
  // Works from a default-constructed snapshot; the matching key's default is boxed as the file
  // would store it, and an unknown key yields an empty ns::Value.
  forEachKey(missing, [&](const char* name, auto& field) {
    if (key == name) value = boxed(field);
  });
  return value;
}
