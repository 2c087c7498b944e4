#include "platform/notify/SocketFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"

namespace notify::detail {

namespace {
constexpr const char* kDevicePath = "/var/run/vexlo-notify";

bool fill(std::string_view path, sockaddr_un* address, socklen_t* length) {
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
  std::string hostPath = socketFolderHostPath();
  // Straight to the host: sockets need a real folder even when tests swap the file layer.
  std::error_code error;
  std::filesystem::create_directories(hostPath, error);
  if (error) {
    VXLogError("Unable to create the notification folder '%@': %@", hostPath, error.message());
    return std::nullopt;
  }
  Fd fd(::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) {
    VXLogError("Unable to open the notification folder '%@': %s", hostPath, std::strerror(errno));
    return std::nullopt;
  }
  return SocketFolder(std::move(hostPath), std::move(fd));
}

bool SocketFolder::address(const std::string& name, sockaddr_un* address, socklen_t* length) const {
  if (fill(hostPath_ + "/" + name, address, length)) return true;
  return fill("/proc/self/fd/" + std::to_string(fd_.get()) + "/" + name, address, length);
}

std::vector<std::string> SocketFolder::receiverNames() const {
  std::vector<std::string> names;
  // A descriptor of its own: closedir closes it, and reading moves its offset.
  int listing = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!dir) {
    if (listing >= 0) ::close(listing);
    VXLogError("Unable to list the notification folder '%@': %s", hostPath_, std::strerror(errno));
    return names;
  }
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    if (entry->d_type == DT_SOCK || (entry->d_type == DT_UNKNOWN && isSocket(entry->d_name))) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

bool SocketFolder::isSocket(const std::string& name) const {
  struct stat info;
  return ::fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISSOCK(info.st_mode);
}

}  // namespace notify::detail
