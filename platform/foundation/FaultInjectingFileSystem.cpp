/*
 * Wraps another FileSystem, base_, so that tests can make chosen operations fail and then see
 * which operations ran. Most calls append a line such as "open <path>" to operations_ under mutex_
 * before forwarding; listDirectory, resolvedPath and attributes add no line. Set errnos make open,
 * rename or mkdir fail before base_ is reached. A byte limit counted over every file opened here
 * makes appends past it fail with writeErrno_. Creation dates stated for a path replace the ones
 * base_ reports.
 */
#include <algorithm>
#include <cerrno>

#include "platform/foundation/FileSystem.h"

namespace ns {

namespace {
// Always returns false, so failing methods can end with `return setError(...)`.
bool setError(Error* error, int errnum, const std::string& path) {
  if (error) *error = Error::posix(errnum, path);
  return false;
}
}  // namespace

class FaultyFile : public WritableFile {
 public:
  FaultyFile(FaultInjectingFileSystem& owner, std::unique_ptr<WritableFile> base, std::string path)
      : owner_(owner), base_(std::move(base)), path_(std::move(path)) {}
  // The counter is shared by all files, so the limit covers the whole run. With a limit of 10, 8
  // bytes written and 5 bytes appended, room is 2: written_ becomes 10, "write-failed" is
  // recorded, the first 2 bytes reach base_ and the call fails. Later appends get room 0 and write
  // nothing.
  bool append(std::string_view data, Error* error) override {
    size_t allowed = data.size();
    {
      std::lock_guard lock(owner_.mutex_);
      if (owner_.writeLimit_) {
        size_t room =
            *owner_.writeLimit_ > owner_.written_ ? *owner_.writeLimit_ - owner_.written_ : 0;
        allowed = std::min(room, data.size());
      }
      // written_ grows even with no limit set.
      owner_.written_ += allowed;
      owner_.operations_.push_back((allowed < data.size() ? "write-failed " : "write ") + path_);
    }
    if (allowed < data.size()) {
      // The partial write's own error is dropped; the caller gets the injected one.
      if (allowed > 0) base_->append(data.substr(0, allowed), nullptr);
      return setError(error, owner_.writeErrno_, path_);
    }
    return base_->append(data, error);
  }
  bool close(Error* error) override {
    owner_.record("close " + path_);
    return base_->close(error);
  }

 private:
  FaultInjectingFileSystem& owner_;
  std::unique_ptr<WritableFile> base_;
  std::string path_;
};

void FaultInjectingFileSystem::record(std::string operation) {
  std::lock_guard lock(mutex_);
  operations_.push_back(std::move(operation));
}

std::vector<std::string> FaultInjectingFileSystem::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

// Resets the limit, the byte count and the open, rename and mkdir errnos. Recorded operations and
// stated creation dates stay.
void FaultInjectingFileSystem::clearFaults() {
  std::lock_guard lock(mutex_);
  writeLimit_.reset();
  written_ = 0;
  renameErrno_ = mkdirErrno_ = openErrno_ = 0;
}

std::unique_ptr<WritableFile> FaultInjectingFileSystem::openWritable(const std::string& path,
                                                                     OpenMode mode, Error* error) {
  record("open " + path);
  if (openErrno_) {
    setError(error, openErrno_, path);
    return nullptr;
  }
  auto file = base_.openWritable(path, mode, error);
  if (!file) return nullptr;
  // Returned files report to this object, so it must outlive them.
  return std::make_unique<FaultyFile>(*this, std::move(file), path);
}

std::optional<std::string> FaultInjectingFileSystem::readFile(const std::string& path,
                                                              Error* error) {
  record("read " + path);
  return base_.readFile(path, error);
}

bool FaultInjectingFileSystem::rename(const std::string& from, const std::string& to, bool replace,
                                      Error* error) {
  record("rename " + from + " " + to);
  if (renameErrno_) return setError(error, renameErrno_, from);
  return base_.rename(from, to, replace, error);
}

bool FaultInjectingFileSystem::createDirectories(const std::string& path, Error* error) {
  record("mkdir " + path);
  if (mkdirErrno_) return setError(error, mkdirErrno_, path);
  return base_.createDirectories(path, error);
}

bool FaultInjectingFileSystem::remove(const std::string& path, Error* error) {
  record("remove " + path);
  return base_.remove(path, error);
}

bool FaultInjectingFileSystem::removeFile(const std::string& path, Error* error) {
  record("remove-file " + path);
  return base_.removeFile(path, error);
}

bool FaultInjectingFileSystem::copyFile(const std::string& from, const std::string& to,
                                        Error* error) {
  record("copy " + from + " " + to);
  // Goes through this object's own readFile, openWritable and append, so a copy records those
  // steps too and is subject to every injected fault.
  auto contents = readFile(from, error);
  if (!contents) return false;
  auto out = openWritable(to, OpenMode::CreateNew, error);
  if (!out) return false;
  if (!out->append(*contents, error) || !out->close(error)) {
    // The partial target is removed through base_ directly, so no "remove-file" line is recorded.
    base_.removeFile(to, nullptr);
    return false;
  }
  return true;
}

std::optional<std::vector<std::string>> FaultInjectingFileSystem::listDirectory(
    const std::string& path, Error* error) {
  return base_.listDirectory(path, error);
}

void FaultInjectingFileSystem::stateCreationDate(const std::string& path, Date date) {
  std::lock_guard lock(mutex_);
  creationDates_.emplace_back(path, date);
}

std::optional<FileAttributes> FaultInjectingFileSystem::attributes(const std::string& path) {
  auto found = base_.attributes(path);
  if (!found) return found;
  std::lock_guard lock(mutex_);
  // Walks from the newest entry, so the last date stated for a path wins. Dates apply only to
  // items that base_ finds.
  for (auto it = creationDates_.rbegin(); it != creationDates_.rend(); ++it) {
    if (it->first == path) {
      found->creationDate = it->second;
      break;
    }
  }
  return found;
}

std::unique_ptr<FileLock> FaultInjectingFileSystem::lockFile(const std::string& path,
                                                             Error* error) {
  record("lock " + path);
  return base_.lockFile(path, error);
}

std::optional<std::string> FaultInjectingFileSystem::resolvedPath(const std::string& path,
                                                                  Error* error) {
  return base_.resolvedPath(path, error);
}

}  // namespace ns
