// Posting: one datagram with the name to every receiving socket in the folder, sent without
// blocking. A receiver whose queue is full gets a short grace period once; if it stays full it
// is remembered as congested and later posts do not wait for it again until one gets through,
// so a stopped or wedged process costs every poster at most one short wait.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/notify/Fd.h"
#include "platform/notify/Name.h"
#include "platform/notify/Notify.h"
#include "platform/notify/SocketFolder.h"

namespace notify {
namespace {

// Long enough for a live receiver thread to be scheduled even on a busy machine.
constexpr int kGraceMilliseconds = 250;

struct Congestion {
  std::mutex mutex;
  std::set<std::string> receivers;  // guarded by mutex: host paths of full receivers
};

Congestion& congestion() {
  static Congestion* shared = new Congestion;  // never destroyed, like every singleton here
  return *shared;
}

bool isCongested(const std::string& key) {
  auto& c = congestion();
  std::lock_guard lock(c.mutex);
  return c.receivers.count(key) != 0;
}

void setCongested(const std::string& key, bool congested) {
  auto& c = congestion();
  std::lock_guard lock(c.mutex);
  if (congested) {
    c.receivers.insert(key);
  } else {
    c.receivers.erase(key);
  }
}

// The receiver's process is gone: nothing is bound to its socket any more. Socket names are
// never reused, so the file can go.
void removeStale(const detail::SocketFolder& folder, const std::string& receiver) {
  if (!folder.isSocket(receiver)) return;
  if (::unlinkat(folder.fd(), receiver.c_str(), 0) == 0) {
    NSLogInfo("Removed the notification socket '%@' of a process that is gone.", receiver);
  }
  setCongested(folder.hostPath() + "/" + receiver, false);
}

bool isStale(int error) { return error == ECONNREFUSED || error == ENOENT; }

void sendTo(const detail::SocketFolder& folder, const std::string& receiver,
            const std::string& name) {
  sockaddr_un address;
  socklen_t length;
  if (!folder.address(receiver, &address, &length)) {
    NSLogError("No socket address fits for '%@' in '%@'.", receiver, folder.hostPath());
    return;
  }
  detail::Fd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket) {
    NSLogError("Unable to create a socket to post '%@': %s", name, std::strerror(errno));
    return;
  }
  // Connected, so that poll can tell when the receiver's queue has room again.
  if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
    if (isStale(errno)) {
      removeStale(folder, receiver);
    } else {
      NSLogError("Unable to reach '%@' to post '%@': %s", receiver, name, std::strerror(errno));
    }
    return;
  }
  const std::string key = folder.hostPath() + "/" + receiver;
  // A full queue gets the whole grace period, retried as often as room appears (other posting
  // threads may take the room first); a receiver that already missed a post gets none.
  const bool congested = isCongested(key);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(congested ? 0 : kGraceMilliseconds);
  for (;;) {
    if (::send(socket.get(), name.data(), name.size(), MSG_NOSIGNAL) >= 0) {
      if (congested) setCongested(key, false);
      return;
    }
    if (isStale(errno)) {
      removeStale(folder, receiver);
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      NSLogError("Unable to post '%@' to '%@': %s", name, receiver, std::strerror(errno));
      return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd writable = {socket.get(), POLLOUT, 0};
    ::poll(&writable, 1, static_cast<int>(left.count()));
  }
  setCongested(key, true);
  NSLogError("The receiver '%@' is not reading; it misses the notification '%@'.", receiver, name);
}

}  // namespace

bool post(const std::string& name) {
  if (!detail::acceptableName(name)) return false;
  auto folder = detail::SocketFolder::open();
  if (!folder) return false;
  for (const std::string& receiver : folder->receiverNames()) sendTo(*folder, receiver, name);
  return true;
}

}  // namespace notify
