// The file layer under every file access of the product.
//
// FileSystem works on host paths and is the seam for tests: a test installs its own FileSystem
// (usually FaultInjectingFileSystem wrapping the real one) to make a write fail with "no space
// left", a rename fail or a folder vanish, and checks that nothing was lost.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace ns {

struct FileAttributes {
  bool isDirectory = false;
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

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  enum class OpenMode { Truncate, Append, CreateNew };
  virtual std::unique_ptr<WritableFile> openWritable(const std::string& path, OpenMode mode,
                                                     Error* error) = 0;
  virtual std::optional<std::string> readFile(const std::string& path, Error* error) = 0;
  // replace = false fails with EEXIST when something is at `to`.
  virtual bool rename(const std::string& from, const std::string& to, bool replace,
                      Error* error) = 0;
  virtual bool createDirectories(const std::string& path, Error* error) = 0;
  // Removes a file, or a folder with everything in it.
  virtual bool remove(const std::string& path, Error* error) = 0;
  // Copies a regular file; fails with EEXIST when something is at `to`.
  virtual bool copyFile(const std::string& from, const std::string& to, Error* error) = 0;
  virtual std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                                Error* error) = 0;
  virtual std::optional<FileAttributes> attributes(const std::string& path) = 0;
};

// The real file system of the host.
FileSystem& posixFileSystem();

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

  // One line per operation, such as "open /x/a.txt" or "rename /x/.a.txt.tmp /x/a.txt".
  const std::vector<std::string>& operations() const { return operations_; }

  std::unique_ptr<WritableFile> openWritable(const std::string& path, OpenMode mode,
                                             Error* error) override;
  std::optional<std::string> readFile(const std::string& path, Error* error) override;
  bool rename(const std::string& from, const std::string& to, bool replace, Error* error) override;
  bool createDirectories(const std::string& path, Error* error) override;
  bool remove(const std::string& path, Error* error) override;
  bool copyFile(const std::string& from, const std::string& to, Error* error) override;
  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        Error* error) override;
  std::optional<FileAttributes> attributes(const std::string& path) override;

 private:
  friend class FaultyFile;
  FileSystem& base_;
  std::optional<size_t> writeLimit_;
  int writeErrno_ = 0;
  size_t written_ = 0;
  int renameErrno_ = 0;
  int mkdirErrno_ = 0;
  int openErrno_ = 0;
  std::vector<std::string> operations_;
};

}  // namespace ns
