// The folder where every observing process keeps its receiving socket, one per process.
//
// Addressing: a UNIX socket path must fit sun_path (108 bytes) and a device folder can be
// nested deeper than that. When "<folder>/<name>" does not fit, the address goes through the
// open folder descriptor instead: "/proc/self/fd/<fd>/<name>". The kernel resolves that magic
// link to the folder itself, so bind and connect work however long the folder path is, with no
// chdir (which would race other threads) and no helper symlink to create and clean up.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/notify/Fd.h"

namespace notify::detail {

// The folder's host path for the current device folder, before links are resolved.
std::string socketFolderHostPath();

class SocketFolder {
 public:
  // Opens the folder, creating it when missing. Nothing, with a logged error, on failure.
  static std::optional<SocketFolder> open();

  // Where the folder really is, links resolved; and the path it was opened by.
  const std::string& hostPath() const { return hostPath_; }
  const std::string& requestedPath() const { return requestedPath_; }
  int fd() const { return fd_.get(); }

  // The socket address of an entry. False when even the short form does not fit.
  bool address(const std::string& name, sockaddr_un* address, socklen_t* length) const;

  // Entries that are sockets, leaving out hidden names (sockets still being set up).
  std::vector<std::string> receiverNames() const;
  bool isSocket(const std::string& name) const;
  // Removes the sockets, published or still hidden, whose process no longer runs (the pid is the
  // first part of every socket's name).
  void removeSocketsOfEndedProcesses() const;

 private:
  std::vector<std::string> socketNames(bool withHidden) const;
  SocketFolder(std::string hostPath, std::string requestedPath, Fd fd)
      : hostPath_(std::move(hostPath)),
        requestedPath_(std::move(requestedPath)),
        fd_(std::move(fd)) {}
  std::string hostPath_;
  std::string requestedPath_;
  Fd fd_;
};

}  // namespace notify::detail
