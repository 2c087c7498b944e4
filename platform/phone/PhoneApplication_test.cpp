/*
 * Hooks `viewDidLoad` on the recents class with `MSHookMessageEx` and loads a list's view. The
 * hook must run exactly once, and calling through the saved original must still install the Edit
 * button that `PhoneApplication::registerClasses` defined.
 */
#include "platform/phone/PhoneApplication.h"

#include <gtest/gtest.h>

#include "platform/phone/PhoneHostClasses.h"
#include "platform/substrate/Hook.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UITableViewController.h"

namespace phone {
namespace {

TEST(PhoneApplication, TheRecentsListKeepsItsHostBehaviourUnderAHook) {
  uikit::registerClasses();
  registerHostClasses();
  PhoneApplication::registerClasses();
  objc::Class* cls = objc::objc_getClass("MPRecentsTableViewController");
  ASSERT_NE(cls, nullptr);
  static objc::IMP original;
  static int hooked = 0;
  substrate::MSHookMessageEx(
      cls, "viewDidLoad",
      [](const objc::id& self, std::string_view cmd, const objc::Args& args) {
        ++hooked;
        // Without an original to call, the hook returns an empty value.
        return original ? original(self, cmd, args) : ns::Value();
      },
      &original);
  auto recents =
      std::make_shared<uikit::UITableViewController>(uikit::UITableViewStyle::Plain, cls);
  recents->view();
  EXPECT_EQ(hooked, 1);
  ASSERT_NE(recents->navigationItem()->rightBarButtonItem(), nullptr);
  EXPECT_EQ(recents->navigationItem()->rightBarButtonItem()->label(), "Edit");
}

}  // namespace
}  // namespace phone
