// This process's receiving end: a datagram socket bound in the socket folder and a thread that
// reads names from it and hands each to a handler.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/notify/Fd.h"
#include "platform/notify/SocketFolder.h"

namespace notify::detail {

class Receiver {
 public:
  // Called on the receiver thread, once per datagram, in arrival order.
  using Handler = std::function<void(std::string name)>;

  // Binds the socket and starts the thread. Nothing, with a logged error, on failure.
  static std::unique_ptr<Receiver> start(Handler handler);

  // Stops the thread and removes the socket, so posters no longer see this process.
  ~Receiver();
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  const std::string& folderHostPath() const { return folder_.requestedPath(); }
  const std::string& socketName() const { return socketName_; }

  // True while a datagram waits in the socket or is being handed to the handler: a post that
  // has reached this process is not yet on its main queue.
  bool busy() const;

 private:
  Receiver(SocketFolder folder, std::string socketName, Fd socket, Fd wake, Handler handler);
  void run();

  SocketFolder folder_;
  std::string socketName_;
  Fd socket_;
  Fd wake_;  // an eventfd: written once to stop the thread
  Handler handler_;
  // Set from before a datagram is taken out of the socket until the handler has returned.
  std::atomic<bool> reading_{false};
  std::thread thread_;
};

}  // namespace notify::detail
