#include "platform/foundation/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace ns {

namespace {

bool setError(Error* error, int errnum, const std::string& path) {
  if (error) *error = Error::posix(errnum, path);
  return false;
}

class PosixWritableFile : public WritableFile {
 public:
  PosixWritableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool append(std::string_view data, Error* error) override {
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return setError(error, errno, path_);
      }
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  bool close(Error* error) override {
    if (fd_ < 0) return true;
    int fd = fd_;
    fd_ = -1;
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
      int e = errno;
      ::close(fd);
      return setError(error, e, path_);
    }
    if (::close(fd) != 0) return setError(error, errno, path_);
    return true;
  }

 private:
  int fd_;
  std::string path_;
};

Date fromTimespec(const struct statx_timestamp& t) {
  return Date{static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9};
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<WritableFile> openWritable(const std::string& path, OpenMode mode,
                                             Error* error) override {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == OpenMode::Truncate) flags |= O_TRUNC;
    if (mode == OpenMode::Append) flags |= O_APPEND;
    if (mode == OpenMode::CreateNew) flags |= O_EXCL;
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
      setError(error, errno, path);
      return nullptr;
    }
    return std::make_unique<PosixWritableFile>(fd, path);
  }

  std::optional<std::string> readFile(const std::string& path, Error* error) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      setError(error, errno, path);
      return std::nullopt;
    }
    std::string out;
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        int e = errno;
        ::close(fd);
        setError(error, e, path);
        return std::nullopt;
      }
      if (n == 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
  }

  bool rename(const std::string& from, const std::string& to, bool replace, Error* error) override {
    if (replace) {
      if (::rename(from.c_str(), to.c_str()) != 0) return setError(error, errno, from);
      return true;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    if (errno != EINVAL && errno != ENOSYS) return setError(error, errno, to);
    // File systems without RENAME_NOREPLACE: check, then rename (a small race is accepted).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return setError(error, EEXIST, to);
    if (::rename(from.c_str(), to.c_str()) != 0) return setError(error, errno, from);
    return true;
  }

  bool createDirectories(const std::string& path, Error* error) override {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return setError(error, ec.value(), path);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return setError(error, ENOTDIR, path);
    return true;
  }

  bool remove(const std::string& path, Error* error) override {
    std::error_code ec;
    auto removed = std::filesystem::remove_all(path, ec);
    if (ec) return setError(error, ec.value(), path);
    if (removed == 0) return setError(error, ENOENT, path);
    return true;
  }

  bool copyFile(const std::string& from, const std::string& to, Error* error) override {
    auto contents = readFile(from, error);
    if (!contents) return false;
    auto out = openWritable(to, OpenMode::CreateNew, error);
    if (!out) return false;
    if (!out->append(*contents, error) || !out->close(error)) {
      ::unlink(to.c_str());
      return false;
    }
    return true;
  }

  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        Error* error) override {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
      setError(error, errno, path);
      return std::nullopt;
    }
    std::vector<std::string> names;
    while (struct dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
  }

  std::optional<FileAttributes> attributes(const std::string& path) override {
    struct statx sx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
      return std::nullopt;
    }
    FileAttributes a;
    a.isDirectory = S_ISDIR(sx.stx_mode);
    a.size = static_cast<int64_t>(sx.stx_size);
    a.creationDate =
        (sx.stx_mask & STATX_BTIME) ? fromTimespec(sx.stx_btime) : fromTimespec(sx.stx_ctime);
    a.modificationDate = fromTimespec(sx.stx_mtime);
    return a;
  }
};

}  // namespace

FileSystem& posixFileSystem() {
  static PosixFileSystem* fs = new PosixFileSystem;
  return *fs;
}

// ---- FaultInjectingFileSystem ----

class FaultyFile : public WritableFile {
 public:
  FaultyFile(FaultInjectingFileSystem& owner, std::unique_ptr<WritableFile> base, std::string path)
      : owner_(owner), base_(std::move(base)), path_(std::move(path)) {}
  bool append(std::string_view data, Error* error) override {
    if (owner_.writeLimit_) {
      size_t room =
          *owner_.writeLimit_ > owner_.written_ ? *owner_.writeLimit_ - owner_.written_ : 0;
      if (data.size() > room) {
        if (room > 0) base_->append(data.substr(0, room), nullptr);
        owner_.written_ += room;
        owner_.operations_.push_back("write-failed " + path_);
        return setError(error, owner_.writeErrno_, path_);
      }
    }
    owner_.written_ += data.size();
    return base_->append(data, error);
  }
  bool close(Error* error) override { return base_->close(error); }

 private:
  FaultInjectingFileSystem& owner_;
  std::unique_ptr<WritableFile> base_;
  std::string path_;
};

void FaultInjectingFileSystem::clearFaults() {
  writeLimit_.reset();
  written_ = 0;
  renameErrno_ = mkdirErrno_ = openErrno_ = 0;
}

std::unique_ptr<WritableFile> FaultInjectingFileSystem::openWritable(const std::string& path,
                                                                     OpenMode mode, Error* error) {
  operations_.push_back("open " + path);
  if (openErrno_) {
    setError(error, openErrno_, path);
    return nullptr;
  }
  auto file = base_.openWritable(path, mode, error);
  if (!file) return nullptr;
  return std::make_unique<FaultyFile>(*this, std::move(file), path);
}

std::optional<std::string> FaultInjectingFileSystem::readFile(const std::string& path,
                                                              Error* error) {
  return base_.readFile(path, error);
}

bool FaultInjectingFileSystem::rename(const std::string& from, const std::string& to, bool replace,
                                      Error* error) {
  operations_.push_back("rename " + from + " " + to);
  if (renameErrno_) return setError(error, renameErrno_, from);
  return base_.rename(from, to, replace, error);
}

bool FaultInjectingFileSystem::createDirectories(const std::string& path, Error* error) {
  operations_.push_back("mkdir " + path);
  if (mkdirErrno_) return setError(error, mkdirErrno_, path);
  return base_.createDirectories(path, error);
}

bool FaultInjectingFileSystem::remove(const std::string& path, Error* error) {
  operations_.push_back("remove " + path);
  return base_.remove(path, error);
}

bool FaultInjectingFileSystem::copyFile(const std::string& from, const std::string& to,
                                        Error* error) {
  operations_.push_back("copy " + from + " " + to);
  auto contents = base_.readFile(from, error);
  if (!contents) return false;
  auto out = openWritable(to, OpenMode::CreateNew, error);
  if (!out) return false;
  if (!out->append(*contents, error) || !out->close(error)) {
    base_.remove(to, nullptr);
    return false;
  }
  return true;
}

std::optional<std::vector<std::string>> FaultInjectingFileSystem::listDirectory(
    const std::string& path, Error* error) {
  return base_.listDirectory(path, error);
}

std::optional<FileAttributes> FaultInjectingFileSystem::attributes(const std::string& path) {
  return base_.attributes(path);
}

}  // namespace ns
