/*
 * Registers the host's user-interface classes with the object runtime once, then has each group of
 * classes define its methods, and offers two helpers the classes share. registerClasses walks
 * kClasses in order, so every superclass is registered before a subclass names it, and only then
 * runs the define functions, which look those classes up with objc_getClass. classNamed registers
 * before any lookup by name, so a class's cached staticClass() sees the full table. afterAnimation
 * finishes completion work either at once or on a later turn of the main queue.
 */
#include "platform/uikit/UIKit.h"

#include <mutex>

#include "platform/dispatch/Queue.h"
#include "platform/uikit/Methods.h"
#include "platform/uikit/NSIndexSet.h"

namespace uikit {

void defineViewMethods();
void defineControlMethods();
void defineViewControllerMethods();
void defineNavigationMethods();
void defineTableMethods();
void defineCollectionMethods();
void defineAlertMethods();
void defineApplicationMethods();
void defineBarItemMethods();

namespace {

// Superclass before subclass.
constexpr std::pair<const char*, const char*> kClasses[] = {
    {"UIResponder", "NSObject"},
    {"UIView", "UIResponder"},
    {"UIWindow", "UIView"},
    {"UILabel", "UIView"},
    {"UIImageView", "UIView"},
    {"UIActivityIndicatorView", "UIView"},
    {"UIControl", "UIView"},
    {"UIButton", "UIControl"},
    {"UISwitch", "UIControl"},
    {"UITextField", "UIControl"},
    {"UIToolbar", "UIView"},
    {"UINavigationBar", "UIView"},
    {"UITabBar", "UIView"},
    {"UIScrollView", "UIView"},
    {"UITableView", "UIScrollView"},
    {"UITableViewCell", "UIView"},
    {"UICollectionView", "UIScrollView"},
    {"UICollectionViewCell", "UIView"},
    {"UIBarItem", "NSObject"},
    {"UIBarButtonItem", "UIBarItem"},
    {"UINavigationItem", "NSObject"},
    {"NSIndexPath", "NSObject"},
    {"UIViewController", "UIResponder"},
    {"UITableViewController", "UIViewController"},
    {"UICollectionViewController", "UIViewController"},
    {"UINavigationController", "UIViewController"},
    {"UITabBarController", "UIViewController"},
    {"UIAlertController", "UIViewController"},
    {"UIAlertAction", "NSObject"},
    {"UIAlertView", "UIView"},
    {"UIActionSheet", "UIView"},
    {"_UINavigationInteractiveTransition", "NSObject"},
    {"UIApplication", "UIResponder"},
    {"UIGestureRecognizer", "NSObject"},
    {"UIScreenEdgePanGestureRecognizer", "UIGestureRecognizer"},
    {"UITouch", "NSObject"},
};

}  // namespace

void registerClasses() {
  // std::call_once makes concurrent first callers wait for a single run; if the lambda throws, the
  // flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    // The table's order matters here: a subclass row that came before its superclass's row would
    // name a class not yet registered.
    for (const auto& [name, superclass] : kClasses) objc::registerClass(name, superclass);
    defineViewMethods();
    defineControlMethods();
    defineViewControllerMethods();
    defineNavigationMethods();
    defineTableMethods();
    defineCollectionMethods();
    defineAlertMethods();
    defineApplicationMethods();
    defineBarItemMethods();
    defineIndexSetMethods();
  });
}

namespace detail {

// Registering first is what lets each class's staticClass() call this from a constructor without
// any earlier setup; an unknown name gets whatever objc_getClass answers for it.
objc::Class* classNamed(std::string_view name) {
  registerClasses();
  return objc::objc_getClass(name);
}

// With animated set, the work is queued and runs only after the caller has returned, so callers
// that send "will" callbacks now get their "did" callbacks on a later turn; without it the work
// runs before this returns.
void afterAnimation(bool animated, std::function<void()> work) {
  if (animated) {
    dispatch::mainQueue().async(std::move(work));
  } else {
    work();
  }
}

}  // namespace detail
}  // namespace uikit
