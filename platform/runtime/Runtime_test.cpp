/*
 * Exercises the message runtime end to end: classes are registered by name, given methods as
 * lambdas, instantiated and sent messages. Lookup is checked through inheritance, method addition,
 * selector spelling, key paths, associated values, weak references, blocks and replacement under
 * concurrent sends. Most tests build their classes through two helpers: one makes an
 * implementation that answers a fixed value, the other registers a base class and a subclass of
 * it.
 */
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace objc {
namespace {

// The implementation ignores receiver, selector and arguments and answers the captured value on
// every call.
IMP answer(ns::Value value) {
  return [value](const id&, std::string_view, const Args&) { return value; };
}

// Each test names its classes after itself: the class table is per process.
struct Family {
  Class* base;
  Class* derived;
};
// The base is registered first because a subclass naming an unregistered superclass is refused and
// answers nullptr.
Family family(const std::string& prefix) {
  Family f{registerClass(prefix + "Base"), nullptr};
  f.derived = registerClass(prefix + "Derived", prefix + "Base");
  return f;
}

// The subclass overrides greeting but inherits count. Selector matching is case-sensitive, and an
// unknown selector answers null instead of failing.
TEST(Runtime, MessagesWalkTheClassChainAndNoneAnswersNothing) {
  auto [base, derived] = family("Chain");
  base->define("greeting", answer("base"));
  base->define("count", answer(3));
  derived->define("greeting", answer("derived"));
  id object = createInstance(derived);

  EXPECT_EQ(send(object, "greeting"), ns::Value("derived"));
  EXPECT_EQ(send(object, "count"), ns::Value(3));
  EXPECT_TRUE(object->respondsToSelector("count"));
  EXPECT_FALSE(object->respondsToSelector("Count"));
  EXPECT_TRUE(object->isKindOfClass(base));
  EXPECT_TRUE(object->isKindOfClass("ChainBase"));
  EXPECT_FALSE(createInstance(base)->isKindOfClass(derived));
  EXPECT_TRUE(send(object, "unknownSelector").isNull());

  // A default-constructed id is none; each typed wrapper turns the null answer into false, 0 or
  // nullptr.
  id none;
  EXPECT_TRUE(send(none, "greeting").isNull());
  EXPECT_FALSE(sendBool(none, "greeting"));
  EXPECT_EQ(sendInteger(none, "count"), 0);
  EXPECT_EQ(sendObject(none, "anything"), nullptr);
}

// Registering an existing name with no superclass answers the existing class, but the same name
// with another superclass answers nullptr.
TEST(Runtime, ClassLookupAnswersNoneForAMissingClassAndKeepsRegistrationsUnique) {
  EXPECT_EQ(objc_getClass("CKTranscriptControllerNeverRegistered"), nullptr);
  Class* cls = registerClass("LookupOnce");
  EXPECT_EQ(objc_getClass("LookupOnce"), cls);
  EXPECT_EQ(registerClass("LookupOnce"), cls);
  registerClass("LookupOther");
  EXPECT_EQ(registerClass("LookupOnce", "LookupOther"), nullptr);
  EXPECT_EQ(registerClass("LookupOrphan", "NoSuchSuperclass"), nullptr);
}

// class_addMethod is refused when the class already has the selector as its own method. It
// succeeds over an inherited one, overriding it only for the subclass.
TEST(Runtime, AdditionIsRefusedOverTheClassesOwnMethodButOverridesAnInheritedOne) {
  auto [base, derived] = family("Add");
  base->define("viewWillAppear:", answer("inherited"));
  derived->define("loadView", answer("own"));

  EXPECT_FALSE(class_addMethod(derived, "loadView", answer("added"), "v@:"));
  EXPECT_EQ(send(createInstance(derived), "loadView"), ns::Value("own"));

  EXPECT_TRUE(class_addMethod(derived, "viewWillAppear:", answer("added"), "v@:B"));
  EXPECT_EQ(send(createInstance(derived), "viewWillAppear:", {true}), ns::Value("added"));
  EXPECT_EQ(send(createInstance(base), "viewWillAppear:", {true}), ns::Value("inherited"));
  // The encoding passed to class_addMethod is what methodTypes answers afterwards.
  EXPECT_EQ(methodTypes(derived, "viewWillAppear:"), "v@:B");

  EXPECT_FALSE(class_addMethod(nullptr, "x", answer(1), "v@:"));
}

// Selectors are matched exactly as written, so the correctly spelled forms are not found.
TEST(Runtime, SelectorsKeepTheirExactSpelling) {
  Class* cls = registerClass("Spelling");
  ASSERT_TRUE(class_addMethod(cls, "updateNaviagtionBarButtonItems", answer(1), "v@:"));
  ASSERT_TRUE(class_addMethod(cls, "cancelButtonPreseed:", answer(2), "v@:@"));
  id object = createInstance(cls);
  EXPECT_EQ(sendInteger(object, "updateNaviagtionBarButtonItems"), 1);
  EXPECT_EQ(sendInteger(object, "cancelButtonPreseed:"), 2);
  EXPECT_FALSE(object->respondsToSelector("updateNavigationBarButtonItems"));
  EXPECT_FALSE(object->respondsToSelector("cancelButtonPressed:"));
}

// Each key-path segment is sent as a message or looked up in a dictionary. A null anywhere along
// the path, or a null root, makes the whole result null.
TEST(Runtime, KeyPathsFollowMessagesAndDictionaries) {
  Class* handle = registerClass("KeyPathHandle");
  handle->define("name", answer("Ann Example"));
  Class* message = registerClass("KeyPathMessage");
  id sender = createInstance(handle);
  message->define("sender",
                  [sender](const id&, std::string_view, const Args&) { return box(sender); });
  message->define("mediaObject", answer(ns::Dictionary{{"mediaType", 3}}));
  message->define("nothing", answer(ns::Value()));
  id item = createInstance(message);

  EXPECT_EQ(valueForKeyPath(item, "sender.name"), ns::Value("Ann Example"));
  EXPECT_EQ(valueForKeyPath(item, "mediaObject.mediaType"), ns::Value(3));
  EXPECT_TRUE(valueForKeyPath(item, "nothing.string").isNull());
  EXPECT_TRUE(valueForKeyPath(item, "sender.unknownKey").isNull());
  EXPECT_TRUE(valueForKeyPath(id(), "sender.name").isNull());
}

// Associated values are keyed by a pointer (here the address of kKey) or by a string. Setting a
// null value removes the entry.
TEST(Runtime, AssociatedStateAndWeakReferences) {
  static const char kKey = 0;
  Class* cls = registerClass("Associated");
  Weak<Object> weak;
  {
    id object = createInstance(cls);
    object->setAssociated(&kKey, 42);
    object->setAssociated("vexloButton", "button");
    EXPECT_EQ(object->associated(&kKey), ns::Value(42));
    EXPECT_EQ(object->associated("vexloButton"), ns::Value("button"));
    object->setAssociated(&kKey, ns::Value());
    EXPECT_TRUE(object->associated(&kKey).isNull());
    // The weak reference does not keep the object alive, so it is empty once the block's id goes
    // out of scope.
    weak = object;
    EXPECT_EQ(weak.get(), object);
  }
  EXPECT_FALSE(weak);
  EXPECT_EQ(weak.get(), nullptr);
}

TEST(Runtime, BlocksTravelInValues) {
  ns::Value block =
      makeBlock([](const Args& args) { return ns::Value(args.at(0).integerValue() * 2); });
  EXPECT_EQ(callBlock(block, {21}), ns::Value(42));
  EXPECT_TRUE(callBlock(ns::Value(), {1}).isNull());
}

// Two threads send 20000 times each while the main thread swaps the implementation 200 times
// between answering 1 and 2.
TEST(Runtime, MethodsCanBeReplacedWhileOtherThreadsSend) {
  Class* cls = registerClass("Concurrent");
  cls->define("value", answer(1));
  id object = createInstance(cls);
  constexpr int kSends = 20000;
  std::atomic<int64_t> sum{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < 2; ++i) {
    senders.emplace_back([&] {
      for (int n = 0; n < kSends; ++n) sum += sendInteger(object, "value");
    });
  }
  for (int i = 0; i < 200; ++i) replaceMethod(cls, "value", answer(i % 2 + 1));
  for (auto& t : senders) t.join();
  // Every send ran one whole implementation, old or new.
  EXPECT_GE(sum.load(), 2 * kSends);
  // Each send answers 1 or 2, so the sum lies between 40000 and 80000.
  EXPECT_LE(sum.load(), 4 * kSends);
}

}  // namespace
}  // namespace objc
