// Notifications between this process and peer processes (notify_peer_main.cpp).
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/MainLoop.h"
#include "platform/notify/Notify.h"
#include "platform/notify/NotifyTestSupport.h"

namespace notify {
namespace {

using testing::LogCapture;
using testing::Peer;
using testing::TemporaryDevice;

constexpr const char* kEnabled = "com.kelbrin.VexloEnabled";
constexpr const char* kDeleted = "com.kelbrin.VexloReportFileDeletedNotification";

class NotifyCrossProcessTest : public ::testing::Test {
 protected:
  // A peer that observes `names` and exits after `count` deliveries; started and listening.
  std::unique_ptr<Peer> startObserver(int count, const std::vector<std::string>& names) {
    std::vector<std::string> args = {NOTIFY_PEER_PATH, device_.root(), "observe",
                                     std::to_string(count)};
    args.insert(args.end(), names.begin(), names.end());
    auto peer = Peer::start(args);
    EXPECT_TRUE(peer);
    if (peer) {
      EXPECT_EQ(peer->readLine(), "ready");
    }
    return peer;
  }

  TemporaryDevice device_;
};

// What an observer prints for a post of the name.
std::string got(std::string_view name) {
  std::string line = "got ";
  line.append(name);
  return line;
}

TEST_F(NotifyCrossProcessTest, EveryObservingProcessGetsEachPostOfItsNamesOnly) {
  auto first = startObserver(3, {kEnabled, kDeleted});
  auto second = startObserver(3, {kEnabled, kDeleted});
  ASSERT_TRUE(first && second);

  for (const char* name : {"com.kelbrin.VexloMessagesEnabled", kEnabled, kDeleted, kEnabled}) {
    ASSERT_TRUE(post(name));
  }

  for (Peer* peer : {first.get(), second.get()}) {
    EXPECT_EQ(peer->readLine(), got(kEnabled));
    EXPECT_EQ(peer->readLine(), got(kDeleted));
    EXPECT_EQ(peer->readLine(), got(kEnabled));
    EXPECT_EQ(peer->waitForExit(), 0);
  }
}

TEST_F(NotifyCrossProcessTest, AnotherProcessesPostReachesThisOne) {
  auto received = std::make_shared<std::vector<std::string>>();
  const Token token =
      addObserver(kDeleted, [received](const std::string& name) { received->push_back(name); });
  ASSERT_TRUE(token.valid());

  auto poster = Peer::start({NOTIFY_PEER_PATH, device_.root(), "post", kEnabled, kDeleted});
  ASSERT_TRUE(poster);
  EXPECT_EQ(poster->waitForExit(), 0);
  EXPECT_TRUE(dispatch::runMainLoopUntil([&] { return !received->empty(); }, 5));
  dispatch::runMainQueueUntilIdle();
  EXPECT_EQ(*received, std::vector<std::string>{kDeleted});
  removeObserver(token);
}

TEST_F(NotifyCrossProcessTest, ASocketLeftByAKilledProcessIsRemovedAndOthersStillHear) {
  auto dead = startObserver(1, {kEnabled});
  ASSERT_TRUE(dead);
  dead->signal(SIGKILL);
  ASSERT_EQ(dead->waitForExit(), 128 + SIGKILL);
  const auto left = device_.sockets();  // nobody cleaned up after it
  ASSERT_EQ(left.size(), 1u);

  // The next process to listen removes it before it publishes its own.
  auto alive = startObserver(1, {kEnabled});
  ASSERT_TRUE(alive);
  const auto remaining = device_.sockets();
  ASSERT_EQ(remaining.size(), 1u);
  EXPECT_NE(remaining[0], left[0]);

  LogCapture log;
  EXPECT_TRUE(post(kEnabled));
  EXPECT_EQ(alive->readLine(), got(kEnabled));
  EXPECT_EQ(alive->waitForExit(), 0);
  // A process that ends normally takes its own socket with it.
  EXPECT_TRUE(device_.sockets().empty());
}

TEST_F(NotifyCrossProcessTest, AStoppedProcessDoesNotHoldUpPosters) {
  auto stopped = startObserver(1, {kEnabled});
  ASSERT_TRUE(stopped);
  ASSERT_TRUE(stopped->stop());

  auto received = std::make_shared<int>(0);
  const Token token = addObserver(kEnabled, [received](const std::string&) { ++*received; });
  ASSERT_TRUE(token.valid());

  // Far more than a datagram queue holds: the stopped receiver fills up and loses the rest.
  constexpr int kPosts = 40;
  LogCapture log;
  for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(post(kEnabled));
  EXPECT_TRUE(dispatch::runMainLoopUntil([&] { return *received == kPosts; }, 5));
  EXPECT_TRUE(log.contains("is not reading"));
  removeObserver(token);

  // Once running again it gets what was queued for it.
  stopped->signal(SIGCONT);
  EXPECT_EQ(stopped->readLine(), got(kEnabled));
  EXPECT_EQ(stopped->waitForExit(), 0);
}

}  // namespace
}  // namespace notify
