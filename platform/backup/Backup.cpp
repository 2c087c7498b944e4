/*
 * Opens a backup folder in steps. It finds the folder (itself or its one backup subfolder), then
 * requires Manifest.db and a readable Manifest.plist, and rejects an unfinished Status.plist. It
 * takes the phone's identity from Manifest.plist's Lockdown, falling back to Info.plist. For
 * encrypted backups it parses the keybag and keeps the still-wrapped manifest key. unlock must
 * come next: it opens the keybag with the password and then unwraps the manifest key, and only
 * then are manifestKey and unlocked meaningful. storedPath maps a file ID to its XX/<fileID>
 * location.
 */
#include "platform/backup/Backup.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

namespace backup {

namespace {

// stat follows symbolic links, so a link to a missing target counts as absent.
bool exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Either manifest qualifies here, so that open can tell the older layout apart with its own
// message.
bool looksLikeBackup(const std::string& folder) {
  return exists(folder + "/Manifest.plist") || exists(folder + "/Manifest.mbdb");
}

// The dictionary of a property-list file; nothing when it is missing, unreadable or damaged.
std::optional<ns::Dictionary> readDictionary(const std::string& path) {
  auto bytes = ns::posixFileSystem().readFile(path, nullptr);
  if (!bytes) return std::nullopt;
  auto value = ns::PropertyList::parse(*bytes);
  const ns::Dictionary* dictionary = value ? value->dictionary() : nullptr;
  return dictionary ? std::optional<ns::Dictionary>(*dictionary) : std::nullopt;
}

// A missing key or a value that is not a string gives "", which the callers treat as "not said".
std::string text(const ns::Dictionary& dictionary, std::string_view key) {
  const std::string* value = dictionary[key].string();
  return value ? *value : std::string();
}

// Returns false so bool functions can return it directly. error may be null.
bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// The folder itself when it is a backup, else its only subfolder that is one.
std::optional<std::string> findBackup(std::string folder, std::string* error) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Trailing slashes were dropped above, but a lone "/" is kept, so "/b/" and "/b" give the same
  // messages and joined paths.
  if (!isFolder(folder)) {
    fail(error, "'" + folder + "' is not a folder");
    return std::nullopt;
  }
  if (looksLikeBackup(folder)) return folder;
  std::vector<std::string> found;
  if (auto names = ns::posixFileSystem().listDirectory(folder, nullptr)) {
    for (const std::string& name : *names) {
      if (isFolder(folder + "/" + name) && looksLikeBackup(folder + "/" + name)) {
        found.push_back(name);
      }
    }
  }
  // The directory listing's order is not relied on. Sorting keeps the error's list of names
  // stable, e.g. "a, b" for subfolders b and a.
  std::sort(found.begin(), found.end());
  if (found.size() == 1) return folder + "/" + found.front();
  if (found.empty()) {
    fail(error, "'" + folder + "' is not a phone backup (it has no Manifest.plist)");
  } else {
    std::string names;
    for (const auto& name : found) names += (names.empty() ? "" : ", ") + name;
    fail(error, "'" + folder + "' holds the backups of several phones; name one of " + names);
  }
  return std::nullopt;
}

}  // namespace

// Checks run in a fixed order, and the first failure sets *error and ends the open.
std::optional<Backup> Backup::open(const std::string& folder, std::string* error) {
  auto found = findBackup(folder, error);
  if (!found) return std::nullopt;
  Backup backup;
  backup.folder_ = *found;
  const std::string& at = backup.folder_;
  // Without Manifest.db the files cannot be located. A lone Manifest.mbdb gets its own message.
  if (!exists(at + "/Manifest.db")) {
    if (exists(at + "/Manifest.mbdb")) {
      fail(error, "'" + at +
                      "' is a backup in the older layout (Manifest.mbdb, systems before 10), "
                      "which cannot be restored");
    } else {
      fail(error, "'" + at + "' is not a whole backup: Manifest.db is missing");
    }
    return std::nullopt;
  }
  auto manifest = readDictionary(at + "/Manifest.plist");
  if (!manifest) {
    fail(error, "the backup's Manifest.plist is damaged");
    return std::nullopt;
  }
  // Status.plist is optional. Only a non-empty SnapshotState other than "finished" rejects the
  // backup.
  if (auto status = readDictionary(at + "/Status.plist")) {
    const std::string state = text(*status, "SnapshotState");
    if (!state.empty() && state != "finished") {
      fail(error, "the backup is not finished (its state is '" + state + "')");
      return std::nullopt;
    }
  }
  const ns::Dictionary* lockdown = (*manifest)["Lockdown"].dictionary();
  auto info = readDictionary(at + "/Info.plist");
  // Prefers the Lockdown key and falls back to Info.plist's spaced key. Example: an empty Lockdown
  // "DeviceName" falls back to Info.plist's "Device Name".
  auto firstOf = [&](std::string_view lockdownKey, std::string_view infoKey) {
    std::string value = lockdown ? text(*lockdown, lockdownKey) : std::string();
    if (value.empty() && info) value = text(*info, infoKey);
    return value;
  };
  backup.productVersion_ = firstOf("ProductVersion", "Product Version");
  backup.buildVersion_ = firstOf("BuildVersion", "Build Version");
  backup.deviceName_ = firstOf("DeviceName", "Device Name");

  auto isEncrypted = (*manifest)["IsEncrypted"].boolean();
  // A missing or non-boolean IsEncrypted counts as not encrypted.
  backup.encrypted_ = isEncrypted && *isEncrypted;
  if (backup.encrypted_) {
    const ns::Data* bag = (*manifest)["BackupKeyBag"].data();
    if (!bag) {
      fail(error, "the backup is encrypted but its Manifest.plist has no keybag");
      return std::nullopt;
    }
    backup.keybag_ = Keybag::parse(bag->bytes, error);
    // A failed parse returns nothing without a message of its own here.
    if (!backup.keybag_) return std::nullopt;
    // ManifestKey is optional. Without it manifestKey stays empty after unlock, and a present key
    // must be the 4-byte class plus 40 wrapped bytes.
    if (const ns::Data* key = (*manifest)["ManifestKey"].data()) {
      backup.wrappedManifestKey_ = key->bytes;
      if (key->bytes.size() != 44) {
        fail(error, "the backup's manifest key is damaged");
        return std::nullopt;
      }
    }
  }
  return backup;
}

Keybag::Unlock Backup::unlock(std::string_view password, std::string* error) {
  // Without a keybag there is nothing to derive, so this reports Unlocked at once.
  if (!keybag_) return Keybag::Unlock::Unlocked;
  const Keybag::Unlock result = keybag_->unlock(password);
  if (result == Keybag::Unlock::WrongPassword) {
    fail(error, "wrong password for this backup");
    return result;
  }
  if (result == Keybag::Unlock::Damaged) {
    fail(error, "the backup's keybag is damaged (its class keys do not unwrap alike)");
    return result;
  }
  if (!wrappedManifestKey_.empty()) {
    const auto* b = reinterpret_cast<const unsigned char*>(wrappedManifestKey_.data());
    // The first 4 bytes are the class, little-endian, as in a file's EncryptionKey. The rest is
    // unwrapped with that class's key.
    const uint32_t cls = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
    manifestKey_ = keybag_->unwrap(cls, std::string_view(wrappedManifestKey_).substr(4));
    if (!manifestKey_) {
      fail(error, "the backup's manifest key is damaged");
      // A correct password with a manifest key that will not unwrap is still reported as Damaged.
      return Keybag::Unlock::Damaged;
    }
  }
  // Set only after every step above succeeded.
  unlocked_ = true;
  return result;
}

std::optional<std::string> Backup::storedPath(std::string_view fileID) const {
  // Only 40 lowercase hexadecimal characters pass, so "/" and ".." cannot reach the path. Example:
  // "ab12…" maps to <folder>/ab/ab12….
  if (fileID.size() != 40 || !std::all_of(fileID.begin(), fileID.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
      })) {
    return std::nullopt;
  }
  return folder_ + "/" + std::string(fileID.substr(0, 2)) + "/" + std::string(fileID);
}

}  // namespace backup
