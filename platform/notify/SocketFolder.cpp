/*
 * Opens the shared socket folder, creates it when missing and resolves its links, then keeps an
 * O_DIRECTORY descriptor to it that every later call works through. Addresses are built from the
 * resolved path or, when that is too long, through that descriptor. Listing reads a separate
 * descriptor and keeps sockets only, and cleanup reads each socket name's leading pid to find the
 * ones whose process has ended.
 */
#include "platform/notify/SocketFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Log.h"

namespace notify::detail {

namespace {
constexpr const char* kDevicePath = "/var/run/vexlo-notify";

bool fill(std::string_view path, sockaddr_un* address, socklen_t* length) {
  // With a 108-byte sun_path, a 107-byte path fits with its zero byte; a 108-byte one is refused.
  if (path.size() >= sizeof(address->sun_path)) return false;  // room for the terminator
  std::memset(address, 0, sizeof(*address));
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.data(), path.size());
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}
}  // namespace

std::string socketFolderHostPath() {
  return ns::FileManager::defaultManager().hostPath(kDevicePath);
}

std::optional<SocketFolder> SocketFolder::open() {
  // Straight to the real file system, not the file manager's (tests swap that one): sockets need
  // a real folder. It still resolves inside the device folder, so a link never takes the
  // sockets out of it.
  ns::FileSystem& files = ns::posixFileSystem();
  const std::string devicePath = socketFolderHostPath();
  ns::Error error;
  // resolvedPath runs only after createDirectories succeeds; either failure leaves hostPath empty,
  // with the reason in error.
  auto hostPath = files.createDirectories(devicePath, &error)
                      ? files.resolvedPath(devicePath, &error)
                      : std::nullopt;
  if (!hostPath) {
    NSLogError("Unable to create the notification folder '%@': %@", devicePath,
               error.localizedDescription());
    return std::nullopt;
  }
  // O_NOFOLLOW makes the open fail if the last component of the resolved path has become a link.
  Fd fd(::open(hostPath->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    NSLogError("Unable to open the notification folder '%@': %s", *hostPath, std::strerror(errno));
    return std::nullopt;
  }
  // The unresolved devicePath is kept as requestedPath, which a receiver compares with
  // socketFolderHostPath to notice a folder switch.
  return SocketFolder(std::move(*hostPath), devicePath, std::move(fd));
}

bool SocketFolder::address(const std::string& name, sockaddr_un* address, socklen_t* length) const {
  if (fill(hostPath_ + "/" + name, address, length)) return true;
  return fill("/proc/self/fd/" + std::to_string(fd_.get()) + "/" + name, address, length);
}

std::vector<std::string> SocketFolder::receiverNames() const { return socketNames(false); }

std::vector<std::string> SocketFolder::socketNames(bool withHidden) const {
  std::vector<std::string> names;
  // A descriptor of its own: closedir closes it, and reading moves its offset.
  int listing = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) ::close(listing);
    NSLogError("Unable to list the notification folder '%@': %s", hostPath_, std::strerror(errno));
    return names;
  }
  while (dirent* entry = ::readdir(dir)) {
    // "." and ".." are always skipped; a hidden name such as ".123-ab" is listed only when
    // withHidden is set.
    if (entry->d_name[0] == '.' &&
        (!withHidden || entry->d_name[1] == '\0' || std::strcmp(entry->d_name, "..") == 0))
      continue;
    // Where readdir reports DT_UNKNOWN, fstatat decides whether the entry is a socket.
    if (entry->d_type == DT_SOCK || (entry->d_type == DT_UNKNOWN && isSocket(entry->d_name))) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

void SocketFolder::removeSocketsOfEndedProcesses() const {
  for (const std::string& name : socketNames(true)) {
    // "<pid>-<nonce>", hidden with a leading "." while being set up.
    const char* digits = name.c_str() + (name[0] == '.' ? 1 : 0);
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    // Names without leading digits followed by '-', such as "abc" or "12x", are left alone.
    if (end == digits || *end != '-' || pid <= 0) continue;
    // Signal 0 only checks the pid; success or EPERM (it exists but is not ours to signal) means
    // the process still runs, so its socket stays.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
    if (::unlinkat(fd_.get(), name.c_str(), 0) == 0) {
      NSLogInfo("Removed the notification socket '%@' of a process that is gone.", name);
    }
  }
}

bool SocketFolder::isSocket(const std::string& name) const {
  struct stat info;
  return ::fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISSOCK(info.st_mode);
}

}  // namespace notify::detail
