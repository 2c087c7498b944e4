#include "platform/substrate/Hook.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(calls, (std::vector<std::string>{"hook", "host"}));
}

TEST(Hook, HooksStackAndEachCallsTheOneBefore) {
  objc::Class* cls = objc::registerClass("HookStack");
  cls->define("title", [](const id&, std::string_view, const Args&) { return ns::Value("host"); });
  IMP first, second;
  MSHookMessageEx(
      cls, "title",
      [&](const id& self, std::string_view cmd, const Args& args) {
        return ns::Value("first(" + *first(self, cmd, args).string() + ")");
      },
      &first);
  MSHookMessageEx(
      cls, "title",
      [&](const id& self, std::string_view cmd, const Args& args) {
        return ns::Value("second(" + *second(self, cmd, args).string() + ")");
      },
      &second);
  EXPECT_EQ(objc::send(objc::createInstance(cls), "title"), ns::Value("second(first(host))"));
}

TEST(Hook, AnInheritedMethodIsHookedOnTheSubclassOnly) {
  objc::Class* base = objc::registerClass("HookInheritBase");
  objc::Class* derived = objc::registerClass("HookInheritDerived", "HookInheritBase");
  base->define("name", [](const id&, std::string_view, const Args&) { return ns::Value("base"); });
  IMP original;
  MSHookMessageEx(
      derived, "name",
      [&](const id& self, std::string_view cmd, const Args& args) {
        return ns::Value("hooked " + *original(self, cmd, args).string());
      },
      &original);
  EXPECT_EQ(objc::send(objc::createInstance(derived), "name"), ns::Value("hooked base"));
  EXPECT_EQ(objc::send(objc::createInstance(base), "name"), ns::Value("base"));
}

TEST(Hook, AMissingClassOrSelectorChangesNothing) {
  IMP original = [](const id&, std::string_view, const Args&) { return ns::Value(); };
  MSHookMessageEx(
      objc::objc_getClass("NoSuchHostClass"), "viewDidLoad",
      [](const id&, std::string_view, const Args&) { return ns::Value(1); }, &original);
  EXPECT_FALSE(original);

  objc::Class* cls = objc::registerClass("HookNoSelector");
  const size_t changes = objc::methodChanges().size();
  MSHookMessageEx(
      cls, "noSuchSelector", [](const id&, std::string_view, const Args&) { return ns::Value(1); },
      &original);
  EXPECT_FALSE(original);
  EXPECT_FALSE(objc::createInstance(cls)->respondsToSelector("noSuchSelector"));
  EXPECT_EQ(objc::methodChanges().size(), changes);
}

}  // namespace
}  // namespace substrate
