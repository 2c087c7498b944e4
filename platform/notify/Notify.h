// System-wide notifications by name, the phone's Darwin notify center: a post carries no
// payload and reaches every host process that observes the name, the posting process included.
//
// Each post reaches each observing process once (no coalescing). Callbacks run on the
// observing process's main queue, so a process that observes must drive it (dispatch's
// runMainLoopUntil or runMainQueueUntilIdle). All functions may be called from any thread.
//
// Processes meet in a folder of the device folder ("/var/run/vexlo-notify"). A post goes to the
// current device folder; this process listens in the one that was current when an observer was
// last added (tests that switch device folders move the listening along that way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace notify {

// Longer names are refused, as are empty ones.
inline constexpr size_t kMaxNameLength = 1024;

// Identifies one registration. The default value identifies none.
struct Token {
  uint64_t id = 0;
  bool valid() const { return id != 0; }
  bool operator==(const Token&) const = default;
};

using Callback = std::function<void(const std::string& name)>;

// Sends the name to every observing process. Never waits long on a busy or dead receiver:
// a receiver whose process is gone is removed, one that stays full loses this post (logged).
// False, with a logged error, when the name is refused or the folder cannot be used.
bool post(const std::string& name);

// Calls `callback` on this process's main queue for every post of `name`. Returns an invalid
// token, with a logged error, for a refused name, an empty callback, or when this process
// cannot listen.
Token addObserver(const std::string& name, Callback callback);

// True while a post that reached this process is still on its way to the main queue (waiting in
// its socket or being read): a driver that waits for the process to settle waits for it too,
// so a post sent before the wait is delivered by the time the wait ends.
bool deliveriesPending();

// Stops the callbacks of that registration, including posts already received but not yet
// delivered. An unknown token is logged and ignored.
void removeObserver(Token token);

}  // namespace notify
