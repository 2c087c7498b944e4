// The in-process notification center: observers register a block for a name; posting a name
// calls those blocks.
//
// Delivery is synchronous, on the posting thread, in registration order, to the observers that
// were registered for the name when the post began. A block may add or remove observers (itself
// included) and post again; an observer removed during a post is not called after its removal
// by that post. A removal on one thread does not wait for a call already under way on another.
// Every operation may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace ns {

struct Notification {
  std::string name;
  Value object;
  Dictionary userInfo;
};

// Names one registration; the default token names none.
struct ObserverToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const ObserverToken&) const = default;
};

class NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;

  // The process's center; never destroyed.
  static NotificationCenter& defaultCenter();

  // A center of its own, for tests.
  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  ObserverToken addObserver(std::string name, Block block);
  // Removing an unknown or already removed token does nothing.
  void removeObserver(ObserverToken token);
  void post(std::string name, Value object = {}, Dictionary userInfo = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ns
