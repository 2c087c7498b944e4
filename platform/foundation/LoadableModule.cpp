/*
 * Decides whether a module from the device folder may load and loads it through the descriptor
 * that was checked. Process-wide state in Trust holds the allowed device paths with their
 * reference host files, an allow-everything flag and the host paths already loaded. loadModule
 * reads the trust under the lock, resolves the path, returns early for a host path loaded before,
 * opens the file once, compares it byte for byte with its reference unless everything is trusted,
 * then loads it through /proc/self/fd and records it.
 */
#include "platform/foundation/LoadableModule.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/foundation/FileManager.h"

namespace ns {

namespace {

// std::less<> lets lookups take a string_view without building a string first.
struct Trust {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> files;  // guarded by lock
  bool everything = false;                                // guarded by lock
  std::set<std::string, std::less<>> loaded;              // host paths; guarded by lock
};

Trust& trust() {
  // Allocated once and never deleted, so it is still usable by code that runs while the process
  // exits.
  static Trust* t = new Trust;
  return *t;
}

// Owns one descriptor and closes it on destruction unless release() has handed it away.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Retries reads interrupted by signals and stops at end of file; it returns true with got below
// size for a short file and false only on a read error.
bool readFully(int fd, char* buffer, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

// Whether the open file holds exactly the bytes of the file at hostFile.
bool sameContents(int fd, const std::string& hostFile) {
  Fd expected(::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat a, b;
  if (!expected || ::fstat(fd, &a) != 0 || ::fstat(expected.get(), &b) != 0 ||
      a.st_size != b.st_size) {
    return false;
  }
  constexpr size_t kChunk = 1 << 16;
  // The two 64 KiB buffers are per thread, so loads running in different threads never share them.
  static thread_local char left[kChunk], right[kChunk];
  off_t offset = 0;
  for (;;) {
    size_t n = 0, m = 0;
    if (::lseek(fd, offset, SEEK_SET) != offset || !readFully(fd, left, kChunk, n) ||
        !readFully(expected.get(), right, kChunk, m) || n != m) {
      return false;
    }
    // Both files ended together after every chunk matched.
    if (n == 0) return true;
    if (std::memcmp(left, right, n) != 0) return false;
    offset += static_cast<off_t>(n);
  }
}

}  // namespace

void trustModule(std::string_view devicePath, std::string hostFile) {
  std::lock_guard guard(trust().lock);
  trust().files[std::string(devicePath)] = std::move(hostFile);
}

void trustDeviceModules(bool trusted) {
  std::lock_guard guard(trust().lock);
  trust().everything = trusted;
}

ModuleLoading loadModule(std::string_view devicePath, std::string* reason) {
  auto refuse = [&](ModuleLoading outcome, std::string why) {
    if (reason) *reason = std::move(why);
    return outcome;
  };
  std::optional<std::string> expected;
  bool everything = false;
  {
    std::lock_guard guard(trust().lock);
    if (auto found = trust().files.find(devicePath); found != trust().files.end()) {
      expected = found->second;
    }
    everything = trust().everything;
  }
  // Untrusted only when the path has no entry and the device-wide trust is off.
  if (!expected && !everything) {
    return refuse(ModuleLoading::Untrusted, "not a module of this installation");
  }
  const auto hostPath = FileManager::defaultManager().resolvedHostPath(devicePath);
  if (!hostPath) return refuse(ModuleLoading::Failed, "missing");
  {
    std::lock_guard guard(trust().lock);
    // Keyed on the resolved host path, so two device paths that lead to the same file load it
    // once.
    if (trust().loaded.count(*hostPath)) return ModuleLoading::Loaded;
  }
  Fd file(::open(hostPath->c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info;
  if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return refuse(ModuleLoading::Failed, "not a readable file");
  }
  // With device-wide trust on, the contents are not compared even when the path has an entry.
  if (expected && !everything && !sameContents(file.get(), *expected)) {
    return refuse(ModuleLoading::Untrusted, "differs from the installed " + *expected);
  }
  // Loading through the descriptor loads the very bytes that were compared, even if the path is
  // replaced meanwhile. The loader knows a module by that name: the descriptor stays open for the
  // life of the process (as the module stays loaded), so no later module gets the same name.
  const std::string descriptor = "/proc/self/fd/" + std::to_string(file.get());
  // RTLD_NOW resolves every symbol now, so a missing symbol fails here; RTLD_GLOBAL makes the
  // module's symbols available to modules loaded later.
  if (!dlopen(descriptor.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    const char* why = dlerror();
    return refuse(ModuleLoading::Failed, why ? why : "unknown loader error");
  }
  // Reached only on success; on failure the Fd destructor closes the descriptor.
  file.release();
  std::lock_guard guard(trust().lock);
  trust().loaded.insert(*hostPath);
  return ModuleLoading::Loaded;
}

}  // namespace ns
