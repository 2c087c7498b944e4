// The observers of this process and their delivery. The receiver exists while at least one
// observer does; each name it reads becomes one block on the main queue, which looks the
// observers up when it runs, so a removal takes effect even for posts already received.
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Log.h"
#include "platform/notify/Name.h"
#include "platform/notify/Notify.h"
#include "platform/notify/Receiver.h"
#include "platform/notify/SocketFolder.h"

namespace notify {
namespace {

struct Observer {
  std::string name;
  Callback callback;
};

struct Registry {
  std::mutex mutex;
  uint64_t nextId = 1;                         // guarded by mutex
  std::map<uint64_t, Observer> observers;      // guarded by mutex
  std::unique_ptr<detail::Receiver> receiver;  // guarded by mutex
};

Registry& registry() {
  // Never destroyed: the receiver thread may outlive main().
  static Registry* shared = new Registry;
  return *shared;
}

// Runs on the main queue.
void deliver(const std::string& name) {
  auto& r = registry();
  std::vector<uint64_t> ids;
  {
    std::lock_guard lock(r.mutex);
    for (const auto& [id, observer] : r.observers) {
      if (observer.name == name) ids.push_back(id);
    }
  }
  // One at a time, without the lock: a callback may add or remove observers, and one removed
  // by an earlier callback is not called.
  for (uint64_t id : ids) {
    Callback callback;
    {
      std::lock_guard lock(r.mutex);
      auto found = r.observers.find(id);
      if (found == r.observers.end()) continue;
      callback = found->second.callback;
    }
    callback(name);
  }
}

void enqueueDelivery(std::string name) {
  dispatch::mainQueue().async([name = std::move(name)] { deliver(name); });
}

}  // namespace

Token addObserver(const std::string& name, Callback callback) {
  if (!detail::acceptableName(name)) return {};
  if (!callback) {
    NSLogError("Observer of '%@' needs a callback.", name);
    return {};
  }
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // A receiver left in an earlier device folder (tests switch folders) moves to the current one.
  if (!r.receiver || r.receiver->folderHostPath() != detail::socketFolderHostPath()) {
    r.receiver.reset();
    r.receiver = detail::Receiver::start(enqueueDelivery);
    if (!r.receiver) return {};
  }
  const uint64_t id = r.nextId++;
  r.observers.emplace(id, Observer{name, std::move(callback)});
  return Token{id};
}

bool deliveriesPending() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.receiver && r.receiver->busy();
}

void removeObserver(Token token) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.observers.erase(token.id) == 0) {
    NSLogError("No notification observer with token %lld.", static_cast<long long>(token.id));
    return;
  }
  if (r.observers.empty()) r.receiver.reset();
}

}  // namespace notify
