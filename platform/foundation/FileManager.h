// The file manager of the running process: every file access of the product goes through it, by
// device path. A device path names a file as the phone would ("/var/mobile/Library/SMS/sms.db");
// the file manager maps it into the device folder on the host. Relative paths resolve against the
// device folder's root, as the phone resolves them against "/". ".." never climbs above the root.
//
// Thread-safe: the root and the file system are set up before other threads start (or by tests
// between cases) and only read afterwards.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Value.h"

namespace ns {

class FileManager {
 public:
  static FileManager& defaultManager();

  // The host folder that stands for the device's "/". Empty: device paths are host paths.
  void setRoot(std::string hostRoot);
  const std::string& root() const { return root_; }
  // Replaces the file system underneath (tests); nullptr restores the real one.
  void setFileSystem(FileSystem* fileSystem);
  FileSystem& fileSystem() const { return *fileSystem_; }

  std::string hostPath(std::string_view devicePath) const;

  bool fileExists(std::string_view path) const;
  bool isDirectory(std::string_view path) const;
  bool createDirectory(std::string_view path, Error* error = nullptr) const;  // with parents
  std::optional<std::vector<std::string>> contentsOfDirectory(std::string_view path,
                                                              Error* error = nullptr) const;
  std::optional<FileAttributes> attributesOfItem(std::string_view path) const;
  std::optional<std::string> contentsAtPath(std::string_view path, Error* error = nullptr) const;
  // Fails when something exists at the destination; nothing is overwritten.
  bool moveItem(std::string_view from, std::string_view to, Error* error = nullptr) const;
  bool copyItem(std::string_view from, std::string_view to, Error* error = nullptr) const;
  bool removeItem(std::string_view path, Error* error = nullptr) const;
  // Removes a file (or link), never a folder: a folder fails with EISDIR and stays.
  bool removeFile(std::string_view path, Error* error = nullptr) const;
  // Puts the item at `from` at `to` in one step. With replace, whatever was at `to` is replaced
  // by that same step (it is never removed first); without, an item at `to` makes it fail with
  // EEXIST and both stay as they were.
  bool placeItem(std::string_view from, std::string_view to, bool replace,
                 Error* error = nullptr) const;
  // The host path of the item with every link resolved inside the device folder; nothing when
  // it is missing. For libraries that must be handed a host path (SQLite).
  std::optional<std::string> resolvedHostPath(std::string_view path, Error* error = nullptr) const;
  // Waits for the exclusive lock of the lock file at path (created when missing) and holds it
  // until the lock is destroyed; other processes locking the same file wait meanwhile.
  std::unique_ptr<FileLock> lockFile(std::string_view path, Error* error = nullptr) const;

  // Removes the temporary files of processes that no longer run from the folder.
  void removeStaleTemporaryFiles(std::string_view folder) const;

  // Writes the whole contents to a temporary file beside the path and renames it over the path:
  // the file is complete or as it was before. The temporary file never outlives a failure.
  bool writeAtomically(std::string_view path, std::string_view contents,
                       Error* error = nullptr) const;

 private:
  FileManager();
  std::string root_;
  FileSystem* fileSystem_;
};

// True for the names of the temporary files that atomic writes use; listings leave them out.
bool isTemporaryFileName(std::string_view name);
// A fresh temporary name, short whatever the target's name (".vxtmp-<pid>-<random>"), with the
// extension appended when one is given. The pid tells which process it belongs to.
std::string temporaryFileName(std::string_view extension = {});
// The process that made a temporary file of that name, or nothing for other names.
std::optional<long> temporaryFileOwner(std::string_view name);

// A file written in pieces and put in place only when complete (streamed reports). The pieces go
// to a temporary file in the target's folder; commit() renames it over the target. Destroying an
// uncommitted writer removes the temporary file, so a failure leaves any earlier file as it was.
class AtomicFileWriter {
 public:
  // Opens the temporary file; on failure ok() is false and error() tells why.
  explicit AtomicFileWriter(std::string devicePath);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool ok() const { return !failed_; }
  const Error& error() const { return error_; }
  // Appends; after the first failure every call fails and keeps the first error.
  bool append(std::string_view data);
  // Closes and renames over the target, which that rename replaces. False (with error()) when
  // anything failed.
  bool commit();
  const std::string& temporaryHostPath() const { return tempHostPath_; }

 private:
  void fail(Error error);
  std::string targetHostPath_;
  std::string tempHostPath_;
  std::unique_ptr<WritableFile> file_;
  bool failed_ = false;
  bool committed_ = false;
  Error error_;
};

}  // namespace ns
