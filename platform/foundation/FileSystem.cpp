/*
 * Sits under every file access of the product: paths go in as host paths, and openPath decides per
 * call whether a path lies under the confinement root set by confinePosixFileSystem. Paths under
 * it are opened relative to a descriptor of the root with openat2 and RESOLVE_IN_ROOT, so absolute
 * links and ".." resolve inside the folder. Paths outside it go to plain open. Operations that act
 * on an entry rather than its target (rename, remove) open the parent folder that way and then use
 * the *at() calls on the last name, unfollowed. The root lives in one process-wide slot behind a
 * mutex, so setting it while other threads open files only changes which rule their next lookup
 * uses.
 */
#include "platform/foundation/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

namespace ns {

namespace {

// Always returns false, so error paths can `return setError(...)`; a null error only drops the
// details.
bool setError(Error* error, int errnum, const std::string& path) {
  if (error) *error = Error::posix(errnum, path);
  return false;
}

// Reported as EINVAL, with a readable description added on top of the POSIX one.
bool notRegular(Error* error, const std::string& path) {
  if (error) {
    *error = Error::posix(EINVAL, path);
    error->userInfo.set(NSLocalizedDescriptionKey, "'" + path + "' is not a regular file");
  }
  return false;
}

// An owned descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // Swapping rather than closing: the descriptor this Fd held moves into `other` and is closed
  // when `other` is destroyed.
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// ---- Confinement ----

std::mutex& rootMutex() {
  // Allocated and never freed, so the mutex and the root slot stay valid even for file access made
  // while static objects are being destroyed.
  static auto* m = new std::mutex;
  return *m;
}
std::string& rootSlot() {  // guarded by rootMutex()
  static auto* root = new std::string;
  return *root;
}

// Returns a copy, so the lock is held only for the copy and a concurrent confinePosixFileSystem
// cannot change the string mid-lookup.
std::string confinementRoot() {
  std::lock_guard lock(rootMutex());
  return rootSlot();
}

// The part of path inside root ("." for the root itself), or nothing when path is outside.
std::optional<std::string> insideRoot(const std::string& path, const std::string& root) {
  // The separator check below is what keeps a sibling out: with root "/tmp/dev", "/tmp/devx/a"
  // matches the prefix but has 'x' at position 8, so it is outside.
  if (root.empty() || path.compare(0, root.size(), root) != 0) return std::nullopt;
  if (path.size() == root.size()) return std::string(".");
  if (path[root.size()] != '/') return std::nullopt;
  // Repeated slashes are skipped: "/tmp/dev//var/a" gives "var/a", and "/tmp/dev/" gives ".".
  size_t start = root.size();
  while (start < path.size() && path[start] == '/') ++start;
  return start == path.size() ? std::string(".") : path.substr(start);
}

// Opens path like open(2); under the device folder every link is resolved inside it.
int openPath(const std::string& path, int flags, mode_t mode = 0) {
  // O_CLOEXEC is always added, so no descriptor opened here leaks into a child process.
  flags |= O_CLOEXEC;
  const std::string root = confinementRoot();
  auto inside = insideRoot(path, root);
  if (!inside) return ::open(path.c_str(), flags, mode);
  // O_PATH is enough: the descriptor only anchors the lookup and is closed when this call returns.
  Fd rootFd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!rootFd) return -1;
  struct open_how how = {};
  how.flags = static_cast<uint64_t>(flags);
  how.mode = (flags & O_CREAT) ? mode : 0;
  // RESOLVE_IN_ROOT makes the root descriptor act as "/" for the whole walk, so both "/var/mobile"
  // as a link target and "../../.." stop at the device folder; magic links such as /proc/self/fd
  // entries are refused.
  how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0;; ++attempt) {
    // After nine EAGAIN results (attempts 0 to 8) the call gives up and returns -1 with errno
    // still EAGAIN.
    long fd = ::syscall(SYS_openat2, rootFd.get(), inside->c_str(), &how, sizeof how);
    // EAGAIN: a rename elsewhere in the folder raced the lookup; the kernel asks to try again.
    if (fd >= 0 || errno != EAGAIN || attempt == 8) return static_cast<int>(fd);
  }
}

// The folder holding path's last component, opened for *at() calls, and that component.
// The folder's own path is resolved inside the device folder; the component itself is not
// followed, so the caller acts on the entry (a link is renamed or removed, not its target).
Fd openParent(const std::string& path, std::string* name, Error* error) {
  // Trailing slashes are dropped first, so "/a/b/" gives folder "/a" and name "b"; "/x" gives
  // folder "/" and "x" gives folder ".".
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  *name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  std::string folder = slash == std::string::npos ? "." : trimmed.substr(0, slash);
  if (folder.empty()) folder = "/";
  // "/" alone leaves an empty name, and "." or ".." would make the *at() call act on the folder
  // itself or its parent, so all three are refused with EINVAL.
  if (name->empty() || *name == "." || *name == "..") {
    setError(error, EINVAL, path);
    return Fd();
  }
  Fd fd(openPath(folder, O_PATH | O_DIRECTORY));
  if (!fd) setError(error, errno, path);
  return fd;
}

// ---- Files ----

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
    // fd_ is cleared before anything can fail, so a second close returns true and the destructor
    // never closes the descriptor again.
    int fd = fd_;
    fd_ = -1;
    // EINVAL means this kind of descriptor cannot be synced, and is taken as success; any other
    // sync error still closes the descriptor and is reported.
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
  // Seconds plus the fraction from nanoseconds: 5 s and 500000000 ns give 5.5.
  return Date{static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9};
}

// Opens a regular file for reading without ever blocking: a FIFO or device opened with
// O_NONBLOCK returns at once and is then refused by its type.
Fd openRegularForReading(const std::string& path, struct stat* info, Error* error) {
  // O_NOCTTY keeps a terminal device from becoming the process's controlling terminal before its
  // type is refused below.
  Fd fd(openPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    setError(error, errno, path);
    return Fd();
  }
  if (::fstat(fd.get(), info) != 0) {
    setError(error, errno, path);
    return Fd();
  }
  if (!S_ISREG(info->st_mode)) {
    notRegular(error, path);
    return Fd();
  }
  return fd;
}

// Removes the folder `name` inside `parent` with everything in it. Entries are looked at
// without following links, so a link inside is removed, never what it points to.
bool removeTree(int parent, const std::string& name, int depth) {
  // The depth cap bounds recursion over deeply nested folders; past 256 levels the removal stops
  // with ELOOP.
  if (depth > 256) {
    errno = ELOOP;
    return false;
  }
  // O_NOFOLLOW makes a link given as `name` fail to open as a folder instead of leading to its
  // target.
  Fd folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return false;
  // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
  // handed over and `folder` stays open for the fstatat and unlinkat calls on its entries.
  DIR* dir = ::fdopendir(::dup(folder.get()));
  if (!dir) return false;
  bool ok = true;
  while (struct dirent* entry = ::readdir(dir)) {
    const std::string child = entry->d_name;
    if (child == "." || child == "..") continue;
    struct stat info;
    if (::fstatat(folder.get(), child.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A failed child does not stop the loop: the remaining entries are still removed and only the
    // final result reports the failure.
    bool removed = S_ISDIR(info.st_mode) ? removeTree(folder.get(), child, depth + 1)
                                         : ::unlinkat(folder.get(), child.c_str(), 0) == 0;
    ok = ok && removed;
  }
  // errno is kept across closedir so the caller sees the error of the removal, not of closing the
  // listing.
  int saved = errno;
  ::closedir(dir);
  if (!ok) {
    errno = saved;
    return false;
  }
  return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

// The real host file system; every method goes through openPath or openParent, so the confinement
// applies to each of them.
class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<WritableFile> openWritable(const std::string& path, OpenMode mode,
                                             Error* error) override {
    // Non-blocking, so that a FIFO without a reader fails at once instead of waiting.
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY;
    // Append with O_CREAT creates a missing file; CreateNew with O_EXCL fails with EEXIST when
    // anything, even a dangling link, is already at the path.
    if (mode == OpenMode::Truncate) flags |= O_TRUNC;
    if (mode == OpenMode::Append) flags |= O_APPEND;
    if (mode == OpenMode::CreateNew) flags |= O_EXCL;
    Fd fd(openPath(path, flags, 0644));
    if (!fd) {
      setError(error, errno, path);
      return nullptr;
    }
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) {
      setError(error, errno, path);
      return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
      notRegular(error, path);
      return nullptr;
    }
    ::fcntl(fd.get(), F_SETFL, flags & ~(O_NONBLOCK | O_CREAT | O_EXCL | O_TRUNC | O_NOCTTY));
    // By here fcntl has turned off O_NONBLOCK again, keeping O_APPEND, so later writes to the
    // regular file behave normally.
    return std::make_unique<PosixWritableFile>(fd.release(), path);
  }

  std::optional<std::string> readFile(const std::string& path, Error* error) override {
    struct stat info;
    Fd fd = openRegularForReading(path, &info, error);
    if (!fd) return std::nullopt;
    // The size from fstat refuses a large file before any memory is reserved; kMaxReadBytes is 256
    // MiB.
    if (info.st_size > kMaxReadBytes) {
      setError(error, EFBIG, path);
      return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        setError(error, errno, path);
        return std::nullopt;
      }
      if (n == 0) break;
      out.append(buffer, static_cast<size_t>(n));
      // The file may grow while it is read.
      if (out.size() > static_cast<size_t>(kMaxReadBytes)) {
        setError(error, EFBIG, path);
        return std::nullopt;
      }
    }
    return out;
  }

  bool rename(const std::string& from, const std::string& to, bool replace, Error* error) override {
    std::string fromName, toName;
    Fd fromFolder = openParent(from, &fromName, error);
    if (!fromFolder) return false;
    Fd toFolder = openParent(to, &toName, error);
    if (!toFolder) return false;
    // RENAME_NOREPLACE makes the existence check and the rename one kernel step, so of several
    // callers placing at the same name only one succeeds.
    const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
    if (::renameat2(fromFolder.get(), fromName.c_str(), toFolder.get(), toName.c_str(), flags) == 0)
      return true;
    // EINVAL or ENOSYS without replace means the file system or kernel lacks RENAME_NOREPLACE;
    // every other failure is reported against `to` for EEXIST and against `from` otherwise.
    if (replace || (errno != EINVAL && errno != ENOSYS)) {
      return setError(error, errno, errno == EEXIST ? to : from);
    }
    // File systems without RENAME_NOREPLACE: a hard link is made only where nothing is, in one
    // step; then the old name goes.
    if (::linkat(fromFolder.get(), fromName.c_str(), toFolder.get(), toName.c_str(), 0) != 0) {
      return setError(error, errno, errno == EEXIST ? to : from);
    }
    ::unlinkat(fromFolder.get(), fromName.c_str(), 0);
    return true;
  }

  bool createDirectories(const std::string& path, Error* error) override {
    const std::string root = confinementRoot();
    auto inside = insideRoot(path, root);
    if (!inside) {
      std::error_code ec;
      std::filesystem::create_directories(path, ec);
      if (ec) return setError(error, ec.value(), path);
      struct stat st;
      // The stat confirms a folder is there in the end, so an existing file at the path is
      // reported as ENOTDIR.
      if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return setError(error, ENOTDIR, path);
      return true;
    }
    // One folder at a time from the root, each looked up inside the device folder.
    Fd folder(openPath(root, O_PATH | O_DIRECTORY));
    if (!folder) return setError(error, errno, path);
    std::string prefix = root;
    size_t i = 0;
    const std::string& rest = *inside;
    // With root "/d" and path "/d/a//b", the parts are "a", "" and "b"; the empty part is skipped,
    // and each level is opened as "/d/a" and then "/d/a/b" through openPath so links resolve
    // inside.
    while (i < rest.size()) {
      size_t slash = rest.find('/', i);
      if (slash == std::string::npos) slash = rest.size();
      const std::string part = rest.substr(i, slash - i);
      i = slash + 1;
      if (part.empty() || part == ".") continue;
      prefix += "/" + part;
      Fd next(openPath(prefix, O_PATH | O_DIRECTORY));
      if (!next && errno == ENOENT) {
        // EEXIST is tolerated because another thread or process may create the same folder between
        // the failed open and mkdirat; the reopen below picks up whichever folder is there.
        if (::mkdirat(folder.get(), part.c_str(), 0755) != 0 && errno != EEXIST)
          return setError(error, errno, path);
        next = Fd(openPath(prefix, O_PATH | O_DIRECTORY));
      }
      if (!next) return setError(error, errno, path);
      folder = std::move(next);
    }
    return true;
  }

  bool remove(const std::string& path, Error* error) override {
    std::string name;
    Fd folder = openParent(path, &name, error);
    if (!folder) return false;
    struct stat info;
    // AT_SYMLINK_NOFOLLOW classifies the entry itself, so a link to a folder is unlinked, not
    // emptied.
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      return setError(error, errno, path);
    bool removed = S_ISDIR(info.st_mode) ? removeTree(folder.get(), name, 0)
                                         : ::unlinkat(folder.get(), name.c_str(), 0) == 0;
    return removed || setError(error, errno, path);
  }

  bool removeFile(const std::string& path, Error* error) override {
    std::string name;
    Fd folder = openParent(path, &name, error);
    if (!folder) return false;
    // unlinkat without AT_REMOVEDIR refuses a folder itself, so nothing can swap one in between
    // a check and the removal.
    if (::unlinkat(folder.get(), name.c_str(), 0) == 0) return true;
    // unlinkat on a folder may fail with EPERM; it is reported as EISDIR so callers see one code.
    return setError(error, errno == EPERM ? EISDIR : errno, path);
  }

  bool copyFile(const std::string& from, const std::string& to, Error* error) override {
    struct stat info;
    Fd in = openRegularForReading(from, &info, error);
    if (!in) return false;
    // CreateNew: an existing destination fails here with EEXIST before any byte is read.
    auto out = openWritable(to, OpenMode::CreateNew, error);
    if (!out) return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
      ssize_t n = ::read(in.get(), buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = setError(error, errno, from);
        break;
      }
      if (n == 0) break;
      if (!out->append(std::string_view(buffer, static_cast<size_t>(n)), error)) {
        ok = false;
        break;
      }
    }
    if (ok && out->close(error)) return true;
    // The writer is closed before the partial destination is removed, so a failed copy leaves
    // nothing at `to` that this call created.
    out.reset();
    removeFile(to, nullptr);
    return false;
  }

  std::optional<std::vector<std::string>> listDirectory(const std::string& path,
                                                        Error* error) override {
    Fd fd(openPath(path, O_RDONLY | O_DIRECTORY));
    DIR* dir = fd ? ::fdopendir(fd.get()) : nullptr;
    if (!dir) {
      setError(error, errno, path);
      return std::nullopt;
    }
    // Ownership moves to the DIR stream only after fdopendir succeeded; on its failure the Fd
    // still closes the descriptor.
    fd.release();  // closedir closes it
    std::vector<std::string> names;
    while (struct dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      // Names come in readdir order, unsorted, without "." and "..".
      if (name == "." || name == "..") continue;
      names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
  }

  std::optional<FileAttributes> attributes(const std::string& path) override {
    // O_PATH without O_NOFOLLOW follows links, so the attributes are those of the link's target,
    // found inside the device folder.
    Fd fd(openPath(path, O_PATH));
    if (!fd) return std::nullopt;
    struct statx sx;
    // AT_EMPTY_PATH with "" stats the opened descriptor itself, so no second lookup can land on a
    // different file.
    if (::statx(fd.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
      return std::nullopt;
    }
    FileAttributes a;
    a.isDirectory = S_ISDIR(sx.stx_mode);
    a.isRegularFile = S_ISREG(sx.stx_mode);
    a.size = static_cast<int64_t>(sx.stx_size);
    a.creationDate =
        (sx.stx_mask & STATX_BTIME) ? fromTimespec(sx.stx_btime) : fromTimespec(sx.stx_ctime);
    a.modificationDate = fromTimespec(sx.stx_mtime);
    return a;
  }

  std::unique_ptr<FileLock> lockFile(const std::string& path, Error* error) override {
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_RDWR lets a missing lock file be
    // created.
    Fd fd(openPath(path, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY, 0644));
    if (!fd) {
      setError(error, errno, path);
      return nullptr;
    }
    struct stat info;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
      notRegular(error, path);
      return nullptr;
    }
    // flock blocks until the lock is free; EINTR restarts the wait, any other error gives up.
    while (::flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        setError(error, errno, path);
        return nullptr;
      }
    }
    // The descriptor now belongs to the FileLock, and closing it is what releases the lock.
    return std::make_unique<FileLock>(fd.release());
  }

  std::optional<std::string> resolvedPath(const std::string& path, Error* error) override {
    Fd fd(openPath(path, O_PATH));
    if (!fd) {
      setError(error, errno, path);
      return std::nullopt;
    }
    char target[PATH_MAX];
    // The kernel's name for the opened descriptor is the host path after every link was resolved
    // inside the device folder.
    const std::string link = "/proc/self/fd/" + std::to_string(fd.get());
    // One byte is left spare in the buffer; the length comes from readlink's result.
    ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n < 0) {
      setError(error, errno, path);
      return std::nullopt;
    }
    return std::string(target, static_cast<size_t>(n));
  }
};

}  // namespace

FileLock::~FileLock() { ::close(fd_); }  // closing releases the flock

// The default for layers without a one-step removal: the folder check and the removal are separate
// calls, and the check follows links.
bool FileSystem::removeFile(const std::string& path, Error* error) {
  auto a = attributes(path);
  if (a && a->isDirectory) return setError(error, EISDIR, path);
  return remove(path, error);
}

std::unique_ptr<FileLock> FileSystem::lockFile(const std::string& path, Error* error) {
  // Layers that do not override these hand them to the real host file system, not to whatever
  // layer they wrap.
  return posixFileSystem().lockFile(path, error);
}

std::optional<std::string> FileSystem::resolvedPath(const std::string& path, Error* error) {
  return posixFileSystem().resolvedPath(path, error);
}

FileSystem& posixFileSystem() {
  // One instance for the whole process, never destroyed.
  static PosixFileSystem* fs = new PosixFileSystem;
  return *fs;
}

void confinePosixFileSystem(const std::string& hostRoot) {
  std::string root = hostRoot;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  // An empty root makes insideRoot report every path as outside, so all opens use plain open.
  if (root == "/") root.clear();  // the host's own root confines nothing
  std::lock_guard lock(rootMutex());
  rootSlot() = std::move(root);
}

}  // namespace ns
