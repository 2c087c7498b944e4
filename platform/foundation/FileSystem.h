// The file layer under every file access of the product.
//
// FileSystem works on host paths and is the seam for tests: a test installs its own FileSystem
// (usually FaultInjectingFileSystem wrapping the real one) to make a write fail with "no space
// left", a rename fail or a folder vanish, and checks that nothing was lost.
//
// The device folder is a boundary. Once confined to it (confinePosixFileSystem), the real file
// system resolves every path under the folder with the folder as "/": a symbolic link, absolute
// or relative, is followed inside the folder and never out of it, as the phone's own absolute
// links ("User" -> "/var/mobile") expect. Paths outside the folder are the host's.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace ns {

struct FileAttributes {
  bool isDirectory = false;
  bool isRegularFile = false;
  int64_t size = 0;
  // The birth time where the file system records it, else the change time.
  Date creationDate;
  Date modificationDate;
};

// A file opened for writing. Closing twice is harmless; destroying an open file closes it.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual bool append(std::string_view data, Error* error) = 0;
  // Flushes to stable storage and closes; a failure means the contents may be incomplete.
  virtual bool close(Error* error) = 0;
};

class FileLock;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  enum class OpenMode { Truncate, Append, CreateNew };
  virtual std::unique_ptr<WritableFile> openWritable(const std::string& path, OpenMode mode,
                                                     Error* error) = 0;
  // Files larger than this are never read whole: a picture or a property list is far smaller,
  // and a link to /dev/zero or a huge sparse file must not eat the memory.
  static constexpr int64_t kMaxReadBytes = int64_t{256} << 20;

  // Reads a regular file whole. Anything else (a FIFO, a device, a folder) fails with EINVAL
  // without blocking; a file larger than kMaxReadBytes fails with EFBIG.
  virtual std::optional<std::string> readFile(const std::string& path, Error* error) = 0;
  // replace = false fails with EEXIST when something is at `to`.
  virtual bool rename(const std::string& from, const std::string& to, bool replace,
                      Error* error) = 0;
  virtual bool createDirectories(const std::string& path, Error* error) = 0;
  // Removes a file, or a folder with everything in it (links inside are removed, not followed).
  virtual bool remove(const std::string& path, Error* error) = 0;
  // Removes a file or link, never a folder (EISDIR), in one step.
  virtual bool removeFile(const std::string& path, Error* error);
  // Copies a regular file, streaming it; fails with EEXIST when something is at `to`.
  virtual bool copyFile(const std::string& from, const std::string& to, Error* error) = 0;
  virtual std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                                Error* error) = 0;
  virtual std::optional<FileAttributes> attributes(const std::string& path) = 0;
  // Opens (creating when missing) the file at path and waits for an exclusive advisory lock on
  // it (flock), held until the returned lock is destroyed. Other processes that lock the same
  // file wait meanwhile.
  virtual std::unique_ptr<FileLock> lockFile(const std::string& path, Error* error);
  // The path with every link resolved (inside the device folder when confined); nothing when
  // something on the way is missing. For libraries that must be handed a path (SQLite).
  virtual std::optional<std::string> resolvedPath(const std::string& path, Error* error);
};

// An exclusive lock on a file, released when destroyed.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

// The real file system of the host.
FileSystem& posixFileSystem();
// Confines the real file system to the device folder at hostRoot (see above); an empty root
// lifts the confinement. Called by FileManager::setRoot.
void confinePosixFileSystem(const std::string& hostRoot);

// Wraps another FileSystem and fails chosen operations, recording what was asked of it.
class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& base) : base_(base) {}

  // Writes fail with `errnum` once `bytes` bytes have been written to files opened through this
  // layer (0: the first write fails). The bytes before the limit are written.
  void failWritesAfter(size_t bytes, int errnum) { writeLimit_ = bytes, writeErrno_ = errnum; }
  void failRenames(int errnum) { renameErrno_ = errnum; }
  void failCreateDirectories(int errnum) { mkdirErrno_ = errnum; }
  void failOpens(int errnum) { openErrno_ = errnum; }
  void clearFaults();
  // The creation date that attributes() gives for the file at `path` from now on, as the file
  // system would have recorded it: tests order files by date without sleeping between writes.
  void stateCreationDate(const std::string& path, Date date);

  // One line per operation, such as "open /x/a.txt", "write /x/a.txt", "read /x/b.png" or
  // "rename /x/.vxtmp-1-2 /x/a.txt", in the order they were asked for.
  std::vector<std::string> operations() const;

  std::unique_ptr<WritableFile> openWritable(const std::string& path, OpenMode mode,
                                             Error* error) override;
  std::optional<std::string> readFile(const std::string& path, Error* error) override;
  bool rename(const std::string& from, const std::string& to, bool replace, Error* error) override;
  bool createDirectories(const std::string& path, Error* error) override;
  bool remove(const std::string& path, Error* error) override;
  bool removeFile(const std::string& path, Error* error) override;
  bool copyFile(const std::string& from, const std::string& to, Error* error) override;
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        Error* error) override;
  std::optional<FileAttributes> attributes(const std::string& path) override;
  std::unique_ptr<FileLock> lockFile(const std::string& path, Error* error) override;
  std::optional<std::string> resolvedPath(const std::string& path, Error* error) override;

 private:
  friend class FaultyFile;
  void record(std::string operation);
  FileSystem& base_;
  mutable std::mutex mutex_;  // guards operations_ and written_: readers may be on any thread
  std::optional<size_t> writeLimit_;
  int writeErrno_ = 0;
  size_t written_ = 0;
  int renameErrno_ = 0;
  int mkdirErrno_ = 0;
  int openErrno_ = 0;
  std::vector<std::string> operations_;
  std::vector<std::pair<std::string, Date>> creationDates_;  // guarded by mutex_
};

}  // namespace ns
