/*
 * Implements the window and the single application object. A window holds a root view controller
 * whose view fills it. It forwards appearance transitions only after makeKeyAndVisible has made it
 * visible. The application keeps the window list and the key window, which UIWindow edits as a
 * friend. simulateMemoryWarning walks each window's controller tree and then posts a notification.
 */
#include "platform/uikit/UIApplication.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Methods.h"
#include "platform/uikit/UINavigationController.h"

namespace uikit {

using detail::classNamed;

UIWindow::UIWindow() : UIView(mainScreenBounds(), staticClass()) {}
objc::Class* UIWindow::staticClass() {
  static objc::Class* cls = classNamed("UIWindow");
  return cls;
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
  auto old = root_;
  if (old == controller) return;
  // Appearance calls go out only while the window is visible; before makeKeyAndVisible the root
  // only gets its view installed.
  if (old && visible_) appearanceTransition(old, false, false);
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  root_ = std::move(controller);
  if (!root_) return;
  auto view = root_->view();
  // The root's view is sized to the window's bounds, which are the main screen bounds.
  view->setFrame(bounds());
  addSubview(view);
  if (visible_) appearanceTransition(root_, true, false);
}

bool UIWindow::isKeyWindow() const {
  return UIApplication::sharedApplication().keyWindow().get() == this;
}

void UIWindow::makeKeyAndVisible() {
  auto& app = UIApplication::sharedApplication();
  auto me = std::static_pointer_cast<UIWindow>(self());
  // A window is listed once however often this is called, though the key window is updated on
  // every call.
  if (std::find(app.windows_.begin(), app.windows_.end(), me) == app.windows_.end()) {
    app.windows_.push_back(me);
  }
  app.keyWindow_ = me;
  // The root's appearance runs only on the first call.
  if (visible_) return;
  visible_ = true;
  if (root_) appearanceTransition(root_, true, false);
}

std::shared_ptr<UIViewController> UIWindow::frontmostViewController() const {
  auto front = root_;
  while (front) {
    auto presented = front->presentedViewController();
    // Stops at a controller that reports itself as presented, which would otherwise loop forever.
    if (!presented || presented == front) break;
    front = presented;
  }
  return front;
}

UIApplication::UIApplication() : UIResponder(staticClass()) {}
objc::Class* UIApplication::staticClass() {
  static objc::Class* cls = classNamed("UIApplication");
  return cls;
}

UIApplication& UIApplication::sharedApplication() {
  // Never destroyed; held by a shared pointer so that self() works.
  static auto* application = new std::shared_ptr<UIApplication>(std::make_shared<UIApplication>());
  return **application;
}

std::shared_ptr<UIWindow> UIApplication::launchWithRootViewController(
    const std::shared_ptr<UIViewController>& root) {
  auto window = std::make_shared<UIWindow>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  return window;
}

namespace {
void warn(const std::shared_ptr<UIViewController>& controller) {
  // A controller without a loaded view is skipped along with its children and presented
  // controllers.
  if (!controller || !controller->isViewLoaded()) return;
  controller->didReceiveMemoryWarning();
  for (const auto& child : controller->childViewControllers()) warn(child);
  // Descends into a presented controller only when this controller is its presenter.
  if (auto presented = controller->presentedViewController();
      presented && presented->presentingViewController() == controller) {
    warn(presented);
  }
}
}  // namespace

void UIApplication::simulateMemoryWarning() {
  // Iterates over a copy, so handlers that add or remove windows do not disturb the loop.
  auto windows = windows_;
  for (const auto& window : windows) warn(window->rootViewController());
  ns::NotificationCenter::defaultCenter().post("UIApplicationDidReceiveMemoryWarningNotification");
}

void defineApplicationMethods() {
  objc::defineMethod(objc::objc_getClass("UIApplication"), "keyWindow", [](const objc::id&) {
    return UIApplication::sharedApplication().keyWindow();
  });
}

}  // namespace uikit
