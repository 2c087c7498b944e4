// Writes phone backups in the desktop tools' layout (Manifest.plist, Info.plist, Status.plist,
// Manifest.db and each file as XX/<SHA-1 of "DOMAIN-relativePath">), plain or encrypted with a
// password, for tests. Encrypted backups use the phones' scheme with small round counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backup_test {

struct WriterOptions {
  std::string productVersion = "14.4";
  std::string buildVersion = "18D52";
  std::string deviceName = "Test Phone";
  // Encrypted when set.
  std::optional<std::string> password;
  // A phone uses 10,000,000 and 10,000; tests keep them small.
  uint32_t passwordRounds = 10;
  uint32_t keyRounds = 10;
};

class BackupWriter {
 public:
  explicit BackupWriter(WriterOptions options = {});

  // The files a backup of that device folder holds: var/mobile as HomeDomain (the message
  // attachments as MediaDomain, the applications' containers left out) and var/wireless as
  // WirelessDomain.
  bool addDevice(const std::string& hostFolder, std::string* error);
  void addFile(std::string domain, std::string relativePath, std::string contents,
               uint32_t protectionClass = 3);
  void addFolder(std::string domain, std::string relativePath);

  // Writes the backup into the folder (created; it must not hold another backup).
  bool write(const std::string& folder, std::string* error) const;

  // "DOMAIN-relativePath" hashed with SHA-1, in lowercase hexadecimal.
  static std::string fileID(std::string_view domain, std::string_view relativePath);

 private:
  struct Entry {
    std::string domain, relativePath, contents;
    bool folder = false;
    uint32_t protectionClass = 3;
  };
  WriterOptions options_;
  std::vector<Entry> entries_;
};

}  // namespace backup_test
