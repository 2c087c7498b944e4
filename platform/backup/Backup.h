// A phone's computer backup, as the desktop tools and idevicebackup2 write it (systems 10 and
// later): Manifest.plist (encryption, keybag, the phone's identity), Info.plist, Status.plist,
// Manifest.db (the Files table: fileID, domain, relativePath, flags, file) and each file stored
// as XX/<fileID>, the fileID being the SHA-1 of "DOMAIN-relativePath" in hex.
//
// Everything read from a backup is checked here; the layers above see a device folder only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backup/Keybag.h"

namespace backup {

class Backup {
 public:
  // Opens the backup at the folder, or the only backup inside it (idevicebackup2 puts each
  // phone's in a folder named by the phone). Nothing, with one line in *error, when the folder is
  // not a backup, holds the older layout (Manifest.mbdb), an unfinished backup, or damaged
  // property lists.
  static std::optional<Backup> open(const std::string& folder, std::string* error);

  const std::string& folder() const { return folder_; }
  bool encrypted() const { return encrypted_; }
  // The phone's system version and build ("14.4", "18D52"); empty when the backup does not say.
  const std::string& productVersion() const { return productVersion_; }
  const std::string& buildVersion() const { return buildVersion_; }
  const std::string& deviceName() const { return deviceName_; }

  // Encrypted backups: derives the password's key and unwraps the class keys (slow: seconds
  // with a phone's round counts). WrongPassword and Damaged leave one line in *error.
  Keybag::Unlock unlock(std::string_view password, std::string* error);
  // After unlock: the key of Manifest.db; nothing when the backup keeps it unencrypted (systems
  // before 10.2).
  const std::optional<std::string>& manifestKey() const { return manifestKey_; }
  const Keybag* keybag() const { return keybag_ ? &*keybag_ : nullptr; }
  bool unlocked() const { return unlocked_; }

  // The host path where the file with that ID is stored; nothing for an ID that is not 40
  // lowercase hexadecimal digits (it could name a path outside the backup).
  std::optional<std::string> storedPath(std::string_view fileID) const;

 private:
  std::string folder_;
  bool encrypted_ = false;
  bool unlocked_ = false;
  std::string productVersion_, buildVersion_, deviceName_;
  std::optional<Keybag> keybag_;
  std::string wrappedManifestKey_;  // the 4-byte class, then the wrapped key
  std::optional<std::string> manifestKey_;
};

}  // namespace backup
