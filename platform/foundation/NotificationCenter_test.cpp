/*
 * Checks the notification center's delivery rules: per-name registration order, passing of object
 * and user info, removal (including from inside a running block), observers added during a post
 * waiting for the next one, nested posts, the one process-wide default center, and posting from
 * several threads while registrations come and go. The fixture gives each test a private center
 * and a shared log, so a test compares the exact sequence of calls. The last two tests use the
 * default center or a center of their own instead.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ns {
namespace {

// Observers append "<tag>:<notification name>" to one log, so a test can check who was called
// and in which order.
class NotificationCenterTest : public ::testing::Test {
 protected:
  // The block captures the fixture by pointer and the tag by value, so each observer logs its own
  // tag. The returned token is what the removal tests pass back to removeObserver.
  ObserverToken observe(const std::string& name, const std::string& tag) {
    return center.addObserver(
        name, [this, tag](const Notification& n) { calls.push_back(tag + ":" + n.name); });
  }

  NotificationCenter center;
  std::vector<std::string> calls;
};

// Posting "A" skips the "B" observer that sits between its observers, giving 1, 3, 4. Posting "C",
// which has no observers, logs nothing and does not disturb the next check.
TEST_F(NotificationCenterTest, DeliversInRegistrationOrderToThatNameOnly) {
  observe("A", "1");
  observe("B", "2");
  observe("A", "3");
  observe("A", "4");
  center.post("A");
  EXPECT_EQ(calls, (std::vector<std::string>{"1:A", "3:A", "4:A"}));
  calls.clear();
  center.post("B");
  center.post("C");
  EXPECT_EQ(calls, (std::vector<std::string>{"2:B"}));
}

TEST_F(NotificationCenterTest, PassesObjectAndUserInfo) {
  std::vector<Notification> received;
  center.addObserver("changed", [&](const Notification& n) { received.push_back(n); });
  center.post("changed", Value("sender"), Dictionary{{"format", 2}});
  // Posted with the defaults, so the second notification carries a null object and an empty user
  // info.
  center.post("changed");
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].name, "changed");
  EXPECT_EQ(received[0].object, Value("sender"));
  EXPECT_EQ(received[0].userInfo["format"], Value(2));
  EXPECT_TRUE(received[1].object.isNull());
  EXPECT_TRUE(received[1].userInfo.empty());
}

TEST_F(NotificationCenterTest, RemovedObserversAreNotCalled) {
  const ObserverToken first = observe("A", "1");
  const ObserverToken second = observe("A", "2");
  // Removing twice, removing the default token and removing a token with an arbitrary nonzero id
  // all do nothing; only "2" is left.
  center.removeObserver(first);
  center.removeObserver(first);            // twice
  center.removeObserver(ObserverToken{});  // never registered
  center.removeObserver(ObserverToken{12345});
  center.post("A");
  EXPECT_EQ(calls, (std::vector<std::string>{"2:A"}));

  // A name whose last observer left can be observed again.
  center.removeObserver(second);
  // A name whose observers were all removed takes a new registration like a fresh name.
  observe("A", "3");
  calls.clear();
  center.post("A");
  EXPECT_EQ(calls, (std::vector<std::string>{"3:A"}));
}

TEST_F(NotificationCenterTest, BlockRemovesItselfAndALaterObserver) {
  ObserverToken self;
  ObserverToken later;
  // The lambda captures both tokens by reference, so it sees the values assigned after it was
  // registered. In the first post, "self" removes itself and "later" before "later" is reached, so
  // "later" is skipped while "last" still runs. The second post only reaches "last".
  self = center.addObserver("A", [&](const Notification&) {
    calls.push_back("self");
    center.removeObserver(self);
    center.removeObserver(later);
  });
  later = observe("A", "later");
  observe("A", "last");
  center.post("A");
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "last:A"}));
  calls.clear();
  center.post("A");
  EXPECT_EQ(calls, (std::vector<std::string>{"last:A"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringPostWaitsForTheNextPost) {
  // Each call registers one more "added" observer. The first post delivers only to "adder". The
  // second post delivers to "adder" and the one "added" from the first post; the observer
  // registered during the second post waits in turn.
  center.addObserver("A", [&](const Notification&) {
    calls.push_back("adder");
    observe("A", "added");
  });
  center.post("A");
  EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
  calls.clear();
  center.post("A");
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "added:A"}));
}

TEST_F(NotificationCenterTest, BlockMayPostAnotherName) {
  // The inner post is delivered before the outer block returns, so "screen:format" follows
  // "reloaded" directly.
  center.addObserver("settings", [&](const Notification&) {
    calls.push_back("reloaded");
    center.post("format");
  });
  observe("format", "screen");
  center.post("settings");
  EXPECT_EQ(calls, (std::vector<std::string>{"reloaded", "screen:format"}));
}

TEST(NotificationCenter, DefaultCenterIsOnePerProcess) {
  NotificationCenter* fromThread = nullptr;
  // The address is taken on another thread and compared with the one this thread gets.
  std::thread([&] { fromThread = &NotificationCenter::defaultCenter(); }).join();
  EXPECT_EQ(&NotificationCenter::defaultCenter(), fromThread);

  int calls = 0;
  // The default center is shared by the whole process, so the test uses a name of its own and
  // removes its observer before the second post, which leaves the count at 1.
  const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
      "com.kelbrin.Vexlo.test", [&](const Notification&) { ++calls; });
  NotificationCenter::defaultCenter().post("com.kelbrin.Vexlo.test");
  NotificationCenter::defaultCenter().removeObserver(token);
  NotificationCenter::defaultCenter().post("com.kelbrin.Vexlo.test");
  EXPECT_EQ(calls, 1);
}

// Two threads post while a third keeps adding and removing an observer of the same name; the
// steady observer sees every post exactly once.
TEST(NotificationCenter, PostingFromSeveralThreads) {
  NotificationCenter center;
  constexpr int kPosts = 2000;
  std::atomic<int> steady{0};
  std::atomic<int> transient{0};
  // Every post carries an integer "n", so each delivery counts; this also checks that the user
  // info arrives whole.
  center.addObserver("tick", [&](const Notification& n) {
    if (n.userInfo["n"].integer().has_value()) ++steady;
  });

  std::atomic<bool> stop{false};
  // At most one transient observer is registered at any moment, since each is removed before the
  // next is added.
  std::thread churn([&] {
    while (!stop) {
      const ObserverToken token =
          center.addObserver("tick", [&](const Notification&) { ++transient; });
      center.removeObserver(token);
    }
  });
  std::vector<std::thread> posters;
  for (int t = 0; t < 2; ++t) {
    posters.emplace_back([&] {
      for (int i = 0; i < kPosts; ++i) center.post("tick", {}, Dictionary{{"n", i}});
    });
  }
  for (std::thread& poster : posters) poster.join();
  // Set only after both posters have joined, so the churn runs for the whole posting period.
  stop = true;
  churn.join();
  // Two threads post 2000 times each, so 4000 deliveries.
  EXPECT_EQ(steady.load(), 2 * kPosts);
  // With at most one transient observer registered at a time, each of the 4000 posts calls at most
  // one of them.
  EXPECT_LE(transient.load(), 2 * kPosts);
}

}  // namespace
}  // namespace ns
