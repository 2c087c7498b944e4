#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ns {

namespace {

struct Observer {
  uint64_t id;
  NotificationCenter::Block block;
  // Cleared on removal, so a post that took its snapshot earlier skips the observer.
  std::atomic<bool> active{true};

  Observer(uint64_t id, NotificationCenter::Block block) : id(id), block(std::move(block)) {}
};

}  // namespace

struct NotificationCenter::Impl {
  std::mutex mutex;
  // Observers per name, in registration order.
  std::unordered_map<std::string, std::vector<std::shared_ptr<Observer>>>
      byName;                                          // guarded by mutex
  std::unordered_map<uint64_t, std::string> nameById;  // guarded by mutex
  uint64_t lastId = 0;                                 // guarded by mutex
};

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter;
  return *center;
}

NotificationCenter::NotificationCenter() : impl_(std::make_unique<Impl>()) {}

NotificationCenter::~NotificationCenter() = default;

ObserverToken NotificationCenter::addObserver(std::string name, Block block) {
  std::lock_guard lock(impl_->mutex);
  const uint64_t id = ++impl_->lastId;
  impl_->byName[name].push_back(std::make_shared<Observer>(id, std::move(block)));
  impl_->nameById.emplace(id, std::move(name));
  return ObserverToken{id};
}

void NotificationCenter::removeObserver(ObserverToken token) {
  // Destroyed after the lock is released: the block's captures may call back into the center.
  std::shared_ptr<Observer> removed;
  {
    std::lock_guard lock(impl_->mutex);
    auto named = impl_->nameById.find(token.id);
    if (named == impl_->nameById.end()) return;
    auto list = impl_->byName.find(named->second);
    impl_->nameById.erase(named);
    if (list == impl_->byName.end()) return;
    auto& observers = list->second;
    auto found = std::find_if(observers.begin(), observers.end(),
                              [&](const auto& observer) { return observer->id == token.id; });
    if (found == observers.end()) return;
    removed = std::move(*found);
    removed->active = false;
    observers.erase(found);
    if (observers.empty()) impl_->byName.erase(list);
  }
}

void NotificationCenter::post(std::string name, Value object, Dictionary userInfo) {
  std::vector<std::shared_ptr<Observer>> snapshot;
  {
    std::lock_guard lock(impl_->mutex);
    auto list = impl_->byName.find(name);
    if (list == impl_->byName.end()) return;
    snapshot = list->second;
  }
  // Blocks run without the lock so that they can add, remove and post themselves.
  const Notification notification{std::move(name), std::move(object), std::move(userInfo)};
  for (const auto& observer : snapshot) {
    if (observer->active) observer->block(notification);
  }
}

}  // namespace ns
