// A second host process for the notification tests.
//
//   notify_peer <device-folder> observe <count> <name>...
//     Observes the names, writes "ready" once listening, then drives its main loop and writes
//     "got <name>" per delivery. Exits 0 after <count> deliveries, 3 when they do not come.
//   notify_peer <device-folder> post <name>...
//     Posts each name once and exits 0, or 4 when a post is refused.
//
// Lines go to standard output, flushed one by one, so the test can follow along on a pipe.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dispatch/MainLoop.h"
#include "platform/foundation/FileManager.h"
#include "platform/notify/Notify.h"

namespace {

constexpr double kPatienceSeconds = 10;

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

int observe(long count, char** names, int nameCount) {
  long received = 0;
  for (int i = 0; i < nameCount; ++i) {
    const auto token = notify::addObserver(names[i], [&](const std::string& name) {
      ++received;
      say("got " + name);
    });
    if (!token.valid()) return 2;
  }
  say("ready");
  return dispatch::runMainLoopUntil([&] { return received >= count; }, kPatienceSeconds) ? 0 : 3;
}

int postAll(char** names, int nameCount) {
  for (int i = 0; i < nameCount; ++i) {
    if (!notify::post(names[i])) return 4;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <device-folder> observe <count> <name>... | post <name>...\n",
                 argv[0]);
    return 1;
  }
  ns::FileManager::defaultManager().setRoot(argv[1]);
  const std::string mode = argv[2];
  if (mode == "observe" && argc >= 5) return observe(std::atol(argv[3]), argv + 4, argc - 4);
  if (mode == "post") return postAll(argv + 3, argc - 3);
  std::fprintf(stderr, "unknown mode '%s'\n", mode.c_str());
  return 1;
}
