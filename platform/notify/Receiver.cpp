#include "platform/notify/Receiver.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/notify/Notify.h"

namespace notify::detail {

namespace {

// "<pid>-<random>": the pid says whose it is, the random part makes every binding unique, so
// a name refused as stale can never come back to life as another process's socket.
std::string uniqueSocketName() {
  uint64_t nonce;
  try {
    std::random_device device;
    nonce = (static_cast<uint64_t>(device()) << 32) | device();
  } catch (const std::exception&) {
    // No entropy source: the clock still separates two bindings of one pid.
    nonce = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  char text[48];
  std::snprintf(text, sizeof text, "%ld-%016llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(nonce));
  return text;
}

// The sockets this process has published, removed when the process exits: receivers live as
// long as the process and are never destroyed, so their destructors cannot do it. A process
// that is killed leaves its socket; the next process to start listening removes it.
struct PublishedSockets {
  std::mutex mutex;
  std::map<std::string, int> folders;  // guarded by mutex: socket name -> folder descriptor
};

PublishedSockets& published() {
  static auto* shared = new PublishedSockets;  // never destroyed: used from the exit handler
  return *shared;
}

void removePublishedSockets() {
  auto& p = published();
  std::lock_guard lock(p.mutex);
  for (const auto& [name, folder] : p.folders) ::unlinkat(folder, name.c_str(), 0);
  p.folders.clear();
}

void remember(const std::string& name, int folder) {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(removePublishedSockets); });
  auto& p = published();
  std::lock_guard lock(p.mutex);
  p.folders[name] = folder;
}

void forget(const std::string& name) {
  auto& p = published();
  std::lock_guard lock(p.mutex);
  p.folders.erase(name);
}

}  // namespace

std::unique_ptr<Receiver> Receiver::start(Handler handler) {
  auto folder = SocketFolder::open();
  if (!folder) return nullptr;
  folder->removeSocketsOfEndedProcesses();
  const std::string name = uniqueSocketName();
  // Bound under a hidden name and then renamed: a poster never sees a socket file that is not
  // bound yet (and would take it for a stale one).
  const std::string hiddenName = "." + name;
  sockaddr_un address;
  socklen_t length;
  if (!folder->address(hiddenName, &address, &length)) {
    NSLogError("No socket address fits for the notification folder '%@'.", folder->hostPath());
    return nullptr;
  }
  Fd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  Fd wake(::eventfd(0, EFD_CLOEXEC));
  if (!socket || !wake) {
    NSLogError("Unable to create the notification socket: %s", std::strerror(errno));
    return nullptr;
  }
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
    NSLogError("Unable to bind the notification socket in '%@': %s", folder->hostPath(),
               std::strerror(errno));
    return nullptr;
  }
  if (::renameat(folder->fd(), hiddenName.c_str(), folder->fd(), name.c_str()) != 0) {
    NSLogError("Unable to publish the notification socket in '%@': %s", folder->hostPath(),
               std::strerror(errno));
    ::unlinkat(folder->fd(), hiddenName.c_str(), 0);
    return nullptr;
  }
  std::unique_ptr<Receiver> receiver(new Receiver(std::move(*folder), name, std::move(socket),
                                                  std::move(wake), std::move(handler)));
  remember(name, receiver->folder_.fd());
  try {
    receiver->thread_ = std::thread([r = receiver.get()] { r->run(); });
  } catch (const std::system_error& error) {
    NSLogError("Unable to start the notification receiver: %s", error.what());
    return nullptr;  // the destructor removes the socket
  }
  return receiver;
}

Receiver::Receiver(SocketFolder folder, std::string socketName, Fd socket, Fd wake, Handler handler)
    : folder_(std::move(folder)),
      socketName_(std::move(socketName)),
      socket_(std::move(socket)),
      wake_(std::move(wake)),
      handler_(std::move(handler)) {}

Receiver::~Receiver() {
  forget(socketName_);
  ::unlinkat(folder_.fd(), socketName_.c_str(), 0);
  if (thread_.joinable()) {
    const uint64_t one = 1;
    if (::write(wake_.get(), &one, sizeof one) != sizeof one) {
      NSLogError("Unable to stop the notification receiver: %s", std::strerror(errno));
    }
    thread_.join();
  }
}

void Receiver::run() {
  // One byte more than the longest name, to recognise longer datagrams.
  std::vector<char> buffer(kMaxNameLength + 1);
  pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      NSLogError("Notification receiver stopped: %s", std::strerror(errno));
      return;
    }
    if (fds[1].revents != 0) return;
    // Everything queued now, then back to waiting.
    reading_ = true;
    for (;;) {
      const ssize_t size =
          ::recv(socket_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
      if (size < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          NSLogError("Unable to read a notification: %s", std::strerror(errno));
        }
        break;
      }
      if (size == 0 || static_cast<size_t>(size) > kMaxNameLength) {
        NSLogError("Ignoring a notification datagram of %ld bytes.", static_cast<long>(size));
        continue;
      }
      handler_(std::string(buffer.data(), static_cast<size_t>(size)));
    }
    reading_ = false;
  }
}

bool Receiver::busy() const {
  // The socket first: a datagram taken out after this look was taken with reading_ set, and
  // reading_ stays set until the handler has returned.
  int queued = 0;
  if (::ioctl(socket_.get(), FIONREAD, &queued) == 0 && queued > 0) return true;
  return reading_;
}

}  // namespace notify::detail
