/*
 * Exercises MSHookMessageEx and hookMethod on classes registered at run time, each test with a
 * class name of its own. Each test defines host methods, hooks them, sends messages and checks the
 * call order, the returned values and the logged lines. Refused hooks are also checked against
 * objc::methodChanges(), whose size must not grow.
 */
#include "platform/substrate/Hook.h"

#include <gtest/gtest.h>

#include "platform/foundation/LogCapture.h"

namespace substrate {
namespace {

using objc::Args;
using objc::id;
using objc::IMP;

TEST(Hook, ReplacesTheMethodAndHandsBackTheOriginal) {
  objc::Class* cls = objc::registerClass("HookHost");
  std::vector<std::string> calls;
  cls->define("viewDidLoad", [&](const id&, std::string_view, const Args&) {
    calls.push_back("host");
    return ns::Value();
  });
  // The replacement reads original only when it is called, so MSHookMessageEx has filled it by the
  // time of the send below.
  static IMP original;
  MSHookMessageEx(
      cls, "viewDidLoad",
      [&](const id& self, std::string_view cmd, const Args& args) {
        calls.push_back("hook");
        return original(self, cmd, args);
      },
      &original);
  ASSERT_TRUE(original);
  objc::send(objc::createInstance(cls), "viewDidLoad");
  // The hook runs first and forwards to the host through original, which gives hook and then host.
  EXPECT_EQ(calls, (std::vector<std::string>{"hook", "host"}));
}

TEST(Hook, HooksStackAndEachCallsTheOneBefore) {
  objc::Class* cls = objc::registerClass("HookStack");
  cls->define("title", [](const id&, std::string_view, const Args&) { return ns::Value("host"); });
  IMP first, second;
  MSHookMessageEx(
      cls, "title",
      [&](const id& self, std::string_view cmd, const Args& args) {
        // The first hook's original is the host method, so it answers first(host).
        return ns::Value("first(" + *first(self, cmd, args).string() + ")");
      },
      &first);
  MSHookMessageEx(
      cls, "title",
      [&](const id& self, std::string_view cmd, const Args& args) {
        // The second hook's original is the first hook's replacement, not the host.
        return ns::Value("second(" + *second(self, cmd, args).string() + ")");
      },
      &second);
  // The calls nest outward from the host: host, then first(host), then second(first(host)).
  EXPECT_EQ(objc::send(objc::createInstance(cls), "title"), ns::Value("second(first(host))"));
}

TEST(Hook, AnInheritedMethodIsHookedOnTheSubclassOnly) {
  objc::Class* base = objc::registerClass("HookInheritBase");
  objc::Class* derived = objc::registerClass("HookInheritDerived", "HookInheritBase");
  base->define("name", [](const id&, std::string_view, const Args&) { return ns::Value("base"); });
  IMP original;
  // The derived class does not define name itself, so the hook gives it its own method, and that
  // method's original is the base class's.
  MSHookMessageEx(
      derived, "name",
      [&](const id& self, std::string_view cmd, const Args& args) {
        return ns::Value("hooked " + *original(self, cmd, args).string());
      },
      &original);
  EXPECT_EQ(objc::send(objc::createInstance(derived), "name"), ns::Value("hooked base"));
  // The base class keeps its own method, so only instances of the subclass see the hook.
  EXPECT_EQ(objc::send(objc::createInstance(base), "name"), ns::Value("base"));
}

TEST(Hook, AMissingClassOrSelectorChangesNothing) {
  // original starts out non-empty, so the test can see a failed hook clear it.
  IMP original = [](const id&, std::string_view, const Args&) { return ns::Value(); };
  MSHookMessageEx(
      objc::objc_getClass("NoSuchHostClass"), "viewDidLoad",
      [](const id&, std::string_view, const Args&) { return ns::Value(1); }, &original);
  EXPECT_FALSE(original);

  objc::Class* cls = objc::registerClass("HookNoSelector");
  // Counting the method changes before the call shows that the failed hook recorded none.
  const size_t changes = objc::methodChanges().size();
  MSHookMessageEx(
      cls, "noSuchSelector", [](const id&, std::string_view, const Args&) { return ns::Value(1); },
      &original);
  EXPECT_FALSE(original);
  EXPECT_FALSE(objc::createInstance(cls)->respondsToSelector("noSuchSelector"));
  EXPECT_EQ(objc::methodChanges().size(), changes);
}

TEST(Hook, ATypedReplacementReadsItsArgumentsAndReachesTheOriginal) {
  objc::Class* cls = objc::registerClass("TypedHookHost");
  std::vector<std::string> calls;
  // The host reads its arguments leniently, as a host may.
  cls->define("moveRow:to:", [&](const id&, std::string_view, const Args& args) {
    const int64_t from = args.at(0).integerValue(), to = args.at(1).integerValue();
    calls.push_back("host " + std::to_string(from) + "->" + std::to_string(to));
    return ns::Value(to);
  });
  ASSERT_TRUE(hookMethod(
      cls, "moveRow:to:", [&](const Original& original, const id&, int64_t from, int64_t to) {
        calls.push_back("hook " + std::to_string(from) + "->" + std::to_string(to));
        // with() sends new boxed arguments to the host, so 3->3 reaches it as 3->4 and the send
        // answers 4.
        if (from == to) return original.with(from, to + 1);
        // original() forwards the call's own arguments unchanged, so 1->2 answers 2.
        return original();
      }));
  id object = objc::createInstance(cls);
  EXPECT_EQ(objc::send(object, "moveRow:to:", {1, 2}), ns::Value(2));
  EXPECT_EQ(objc::send(object, "moveRow:to:", {3, 3}), ns::Value(4));
  EXPECT_EQ(calls, (std::vector<std::string>{"hook 1->2", "host 1->2", "hook 3->3", "host 3->4"}));

  // A call the replacement cannot read is the host's, untouched.
  calls.clear();
  ns::log::LogCapture capture;
  // "one" is not an integer, so the replacement is skipped and the host runs alone; the host's
  // lenient integerValue reads it as 0, which gives host 0->5.
  EXPECT_EQ(objc::send(object, "moveRow:to:", {"one", 5}), ns::Value(5));
  EXPECT_EQ(calls, (std::vector<std::string>{"host 0->5"}));
  EXPECT_EQ(
      capture.lines(),
      std::vector<std::string>{"objc: -[TypedHookHost moveRow:to:]: argument 1 is not an integer"});
}

TEST(Hook, ATypedReplacementIsRefusedWhereItCannotApply) {
  objc::Class* cls = objc::registerClass("TypedHookRefused");
  objc::defineMethod(cls, "reload", [](const id&) { return 1; });
  const size_t changes = objc::methodChanges().size();
  ns::log::LogCapture capture;
  // reload takes no arguments but the function takes a bool, so the argument count check refuses
  // the hook.
  EXPECT_FALSE(hookMethod(cls, "reload", [](const Original&, const id&, bool) { return 2; }));
  EXPECT_FALSE(hookMethod(cls, "noSuchSelector", [](const Original&, const id&) { return 2; }));
  EXPECT_FALSE(hookMethod(objc::objc_getClass("NoSuchTypedHost"), "reload",
                          [](const Original&, const id&) { return 2; }));
  // None of the three refusals changed reload, which still answers 1.
  EXPECT_EQ(objc::sendInteger(objc::createInstance(cls), "reload"), 1);
  EXPECT_EQ(objc::methodChanges().size(), changes);
  // The lines follow the order of the calls: first the argument-count refusal, then
  // MSHookMessageEx's messages for the missing selector and for the nil class.
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "objc: -[TypedHookRefused reload] not hooked: the selector takes 0 arguments, the "
                "function 1",
                "MS:Error: message not found [TypedHookRefused noSuchSelector]",
                "MS:Error: nil class argument for selector reload"}));
}

}  // namespace
}  // namespace substrate
