/*
 * Tests notifications inside one process. Each test gets a fresh TemporaryDevice folder and
 * registers observers whose callbacks append to shared vectors. It posts, then calls settle, which
 * waits until a sentinel post comes back before the test checks counts. TearDown removes the
 * remaining tokens and drains the main queue before the device folder is dropped.
 */
#include "platform/notify/Notify.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/MainLoop.h"
#include "platform/notify/NotifyTestSupport.h"

namespace notify {
namespace {

using testing::LogCapture;
using testing::TemporaryDevice;

constexpr const char* kSentinel = "com.kelbrin.Vexlo.test.sentinel";

// Observers in this process. What they record lives in shared state, since a delivery block can
// outlive the test that caused it.
class NotifyTest : public ::testing::Test {
 protected:
  using Received = std::shared_ptr<std::vector<std::string>>;

  // Draining right after the device becomes current lets delivery blocks left by an earlier test
  // run before this test records anything.
  void SetUp() override {
    device_ = std::make_unique<TemporaryDevice>();
    dispatch::runMainQueueUntilIdle();
  }
  void TearDown() override {
    // The order matters: removing first means queued delivery blocks find no registration,
    // draining runs them, and only then is the previous device folder restored.
    for (Token token : tokens_) removeObserver(token);
    dispatch::runMainQueueUntilIdle();
    device_.reset();
  }

  // Each call is a separate registration with its own vector, so two calls on one name record
  // independently; the token is kept for TearDown.
  Received observe(const std::string& name) {
    auto received = std::make_shared<std::vector<std::string>>();
    tokens_.push_back(
        addObserver(name, [received](const std::string& n) { received->push_back(n); }));
    EXPECT_TRUE(tokens_.back().valid()) << name;
    return received;
  }

  // Posts to the sentinel and waits for it. Posts from one thread reach a receiver in order,
  // so once it arrives every earlier post has been delivered too.
  void settle() {
    // Created once per test and never removed before TearDown, so its size only grows and
    // comparing with `before` picks out this particular post.
    if (!sentinel_) sentinel_ = observe(kSentinel);
    const size_t before = sentinel_->size();
    ASSERT_TRUE(post(kSentinel));
    ASSERT_TRUE(dispatch::runMainLoopUntil([&] { return sentinel_->size() > before; }, 5));
  }

  std::unique_ptr<TemporaryDevice> device_;
  std::vector<Token> tokens_;
  Received sentinel_;
};

// Three posts must give exactly three calls, each on the main thread, and none doubled.
TEST_F(NotifyTest, ThePostersOwnObserverGetsEachPostOnceOnTheMainThread) {
  auto onMain = std::make_shared<std::vector<bool>>();
  tokens_.push_back(addObserver("com.kelbrin.VexloEnabled", [onMain](const std::string&) {
    onMain->push_back(dispatch::isMainThread());
  }));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(post("com.kelbrin.VexloEnabled"));
  settle();
  EXPECT_EQ(*onMain, (std::vector<bool>{true, true, true}));
}

TEST_F(NotifyTest, NamesAreKeptApart) {
  auto a = observe("com.kelbrin.VexloMessagesFileFormatChanged");
  auto b = observe("com.kelbrin.VexloMessagesDateSortChanged");
  // A second observer of the same name gets its own copy of each post.
  auto alsoB = observe("com.kelbrin.VexloMessagesDateSortChanged");
  post("com.kelbrin.VexloMessagesFileFormatChanged");
  post("com.kelbrin.VexloMessagesDateSortChanged");
  post("com.kelbrin.VexloMessagesFileFormatChanged");
  // This name only extends an observed one, so `a` stays at 2: names must match whole, not by
  // prefix.
  post("com.kelbrin.VexloMessagesFileFormatChangedX");
  settle();
  EXPECT_EQ(a->size(), 2u);
  EXPECT_EQ(*b, (std::vector<std::string>{"com.kelbrin.VexloMessagesDateSortChanged"}));
  EXPECT_EQ(*alsoB, *b);
}

TEST_F(NotifyTest, APostNobodyObservesIsHarmless) {
  // With no observer anywhere, and then with one on another name.
  EXPECT_TRUE(post("com.kelbrin.VexloReportFileDeletedNotification"));
  auto other = observe("com.kelbrin.VexloEnabled");
  EXPECT_TRUE(post("com.kelbrin.VexloReportFileDeletedNotification"));
  settle();
  EXPECT_TRUE(other->empty());
}

TEST_F(NotifyTest, RemovedObserversHearNothingMoreEvenOfPostsAlreadyReceived) {
  auto kept = observe("com.kelbrin.VexloEnabled");
  auto removed = observe("com.kelbrin.VexloEnabled");
  // Taken out of tokens_ so TearDown does not remove it a second time, which would log an unknown
  // token.
  const Token removedToken = tokens_.back();
  tokens_.pop_back();
  post("com.kelbrin.VexloEnabled");  // may already be read when the observer goes
  removeObserver(removedToken);
  post("com.kelbrin.VexloEnabled");
  settle();
  EXPECT_EQ(kept->size(), 2u);
  EXPECT_TRUE(removed->empty());
}

// The first callback removes the second registration during the same delivery; a count of 0 shows
// the removal also stops a post already being delivered. Clearing the token keeps later calls from
// removing it again.
TEST_F(NotifyTest, ACallbackCanRemoveAnotherObserverOfTheSameName) {
  auto second = std::make_shared<int>(0);
  auto secondToken = std::make_shared<Token>();
  tokens_.push_back(addObserver("com.kelbrin.VexloEnabled", [secondToken](const std::string&) {
    if (secondToken->valid()) removeObserver(*secondToken);
    *secondToken = Token();
  }));
  *secondToken =
      addObserver("com.kelbrin.VexloEnabled", [second](const std::string&) { ++*second; });
  post("com.kelbrin.VexloEnabled");
  settle();
  EXPECT_EQ(*second, 0);
}

// A socket file exists only while at least one observer is registered.
TEST_F(NotifyTest, TheLastObserverGoingTakesTheSocketAway) {
  const Token token = addObserver("com.kelbrin.VexloEnabled", [](const std::string&) {});
  ASSERT_TRUE(token.valid());
  EXPECT_EQ(device_->sockets().size(), 1u);
  removeObserver(token);
  EXPECT_TRUE(device_->sockets().empty());
}

TEST_F(NotifyTest, NamesMustFitOneDatagram) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // Empty is refused, exactly kMaxNameLength bytes passes, one more byte fails, and an embedded
  // NUL is kept as part of the 8-byte name.
  const Case cases[] = {
      {"", false},
      {std::string(kMaxNameLength, 'n'), true},
      {std::string(kMaxNameLength + 1, 'n'), false},
      {std::string("with\0nul", 8), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    LogCapture log;
    auto received = std::make_shared<int>(0);
    const Token token = addObserver(
        c.name, [received, &c](const std::string& name) { *received += name == c.name; });
    EXPECT_EQ(token.valid(), c.accepted);
    EXPECT_EQ(post(c.name), c.accepted);
    settle();
    if (c.accepted) {
      EXPECT_EQ(*received, 1);
      removeObserver(token);
    } else {
      // A refused name logs twice: once from addObserver and once from post.
      EXPECT_EQ(log.lines().size(), 2u);
    }
  }
}

TEST_F(NotifyTest, MisuseIsLoggedAndIgnored) {
  LogCapture log;
  // Three misuse cases log one line each: empty callback, default token and unknown id.
  EXPECT_FALSE(addObserver("com.kelbrin.VexloEnabled", Callback()).valid());
  removeObserver(Token());
  removeObserver(Token{987654});
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("needs a callback"), std::string::npos);
  EXPECT_NE(lines[2].find("987654"), std::string::npos);
}

TEST_F(NotifyTest, PostsFromManyThreadsAllArrive) {
  // The four threads make 4 × 25 = 100 posts. They are joined before settle, so every post is sent
  // before the sentinel; only the count is checked because order across threads is not fixed.
  constexpr int kThreads = 4, kPostsEach = 25;
  auto received = observe("com.kelbrin.VexloEnabled");
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([] {
      for (int i = 0; i < kPostsEach; ++i) post("com.kelbrin.VexloEnabled");
    });
  }
  for (auto& poster : posters) poster.join();
  settle();
  EXPECT_EQ(received->size(), static_cast<size_t>(kThreads * kPostsEach));
}

TEST_F(NotifyTest, StaleSocketsAreRemovedAndOtherFilesLeftAlone) {
  auto received = observe("com.kelbrin.VexloEnabled");
  // What a process that died leaves behind: a socket file nothing is bound to any more.
  const std::string stale = device_->socketFolder() + "/4242-00000000deadbeef";
  {
    // Zero-initialised, so the path copied below without a terminator still ends in NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(stale.size(), sizeof(address.sun_path));
    stale.copy(address.sun_path, stale.size());
    const int s = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    // Binding creates the socket file; closing leaves the file with nothing bound to it.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(s);
  }
  std::ofstream(device_->socketFolder() + "/notes.txt") << "not a socket";
  // A plain file and a dot-prefixed one must survive the clean-up.
  std::ofstream(device_->socketFolder() + "/.4243-00000000feedface") << "being set up";

  LogCapture log;
  EXPECT_TRUE(post("com.kelbrin.VexloEnabled"));
  settle();
  EXPECT_EQ(received->size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(device_->socketFolder() + "/notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(device_->socketFolder() + "/.4243-00000000feedface"));
  // Afterwards only this process's own socket is left in the folder.
  EXPECT_EQ(device_->sockets().size(), 1u);
}

TEST_F(NotifyTest, ObserversFollowTheDeviceFolderWhenItChanges) {
  auto first = observe("com.kelbrin.VexloEnabled");
  const std::string oldFolder = device_->socketFolder();
  TemporaryDevice other;
  // Adding an observer in the new device folder moves this process's listening there and empties
  // the old folder. The first observer still hears the post, because listening is per process, not
  // per registration.
  auto second = observe("com.kelbrin.VexloEnabled");
  EXPECT_TRUE(std::filesystem::is_empty(oldFolder));
  post("com.kelbrin.VexloEnabled");
  settle();
  EXPECT_EQ(first->size(), 1u);
  EXPECT_EQ(second->size(), 1u);
  // Removed while `other` is still the current device, before it is destroyed at the end of the
  // scope; TearDown then has nothing left to remove.
  for (Token token : tokens_) removeObserver(token);
  tokens_.clear();
}

// sun_path holds 108 bytes; a device folder nested deeper still works.
TEST(NotifyLongPathTest, DeliversInADeviceFolderWithALongPath) {
  // 60 + 1 + 60 extra bytes, plus the base and "/var/run/vexlo-notify", push the socket folder
  // past the 108 bytes of sun_path.
  TemporaryDevice device(std::string(60, 'a') + "/" + std::string(60, 'b'));
  ASSERT_GT(device.socketFolder().size(), sizeof(sockaddr_un::sun_path));
  auto received = std::make_shared<int>(0);
  const Token token =
      addObserver("com.kelbrin.VexloEnabled", [received](const std::string&) { ++*received; });
  ASSERT_TRUE(token.valid());
  EXPECT_EQ(device.sockets().size(), 1u);
  EXPECT_TRUE(post("com.kelbrin.VexloEnabled"));
  EXPECT_TRUE(dispatch::runMainLoopUntil([&] { return *received == 1; }, 5));
  removeObserver(token);
  // Removing the last observer deletes the socket even under the long path.
  EXPECT_TRUE(device.sockets().empty());
}

}  // namespace
}  // namespace notify
