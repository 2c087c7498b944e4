// Restoring a backup into a device folder, as restoring it onto a phone would: the files the
// product reads go to their paths below the folder's "/", and
// System/Library/CoreServices/SystemVersion.plist tells the backup's system version.
//
// The device folder is made as a temporary folder beside the destination and renamed into place
// at the end: an interrupted or failed restore leaves no half device. Files are copied and
// decrypted in pieces, never whole in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backup/Backup.h"
#include "platform/foundation/FileSystem.h"

namespace backup {

struct RestoreOptions {
  // Where the device folder is written; null: the host's file system (tests inject faults).
  ns::FileSystem* fileSystem = nullptr;
  // Told the number and bytes of the files to restore before the first one, then how many of
  // each are done, as they are.
  std::function<void(int64_t files, int64_t bytes)> planned;
  std::function<void(int64_t files, int64_t bytes)> progress;
};

struct RestoreResult {
  bool restored = false;  // a device folder is now at the destination
  std::string error;      // one line, when not restored
  int64_t files = 0;      // restored files and their bytes
  int64_t bytes = 0;
  // Files the backup lists but could not give whole ("PATH (missing from the backup)"), device
  // paths; the rest was restored.
  std::vector<std::string> missing;
};

// Why the folder cannot receive a restore (it is not an empty folder, or the folder it would be
// made in does not exist); nothing when it can.
std::optional<std::string> destinationProblem(const std::string& deviceFolder);

// Restores an opened backup (unlocked when encrypted) into the device folder.
RestoreResult restoreBackup(const Backup& backup, const std::string& deviceFolder,
                            const RestoreOptions& options = {});

}  // namespace backup
