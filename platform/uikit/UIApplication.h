// The application and its window: the root of everything on screen.
//
// The application's run loop is the main queue (platform/dispatch); the process's main thread
// drives it. One application per process, made on first use and never destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace uikit {

class UIWindow : public UIView {
 public:
  static objc::Class* staticClass();
  UIWindow();

  const std::shared_ptr<UIViewController>& rootViewController() const { return root_; }
  // The new root's view fills the window; when the window is visible the old root disappears
  // and the new one appears.
  void setRootViewController(std::shared_ptr<UIViewController> controller);
  bool isKeyWindow() const;
  // Shows the window and makes it the application's key window: the root appears.
  void makeKeyAndVisible();

  // The controller whose screen is in front: the root, or the last of the chain of
  // controllers presented over it.
  std::shared_ptr<UIViewController> frontmostViewController() const;

 private:
  std::shared_ptr<UIViewController> root_;
  bool visible_ = false;
};

class UIApplication : public UIResponder {
 public:
  static objc::Class* staticClass();
  static UIApplication& sharedApplication();

  std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_; }
  const std::vector<std::shared_ptr<UIWindow>>& windows() const { return windows_; }
  UIStatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(UIStatusBarStyle style) { statusBarStyle_ = style; }

  // Makes a key window over the whole screen with this root controller and shows it.
  std::shared_ptr<UIWindow> launchWithRootViewController(
      const std::shared_ptr<UIViewController>& root);

  // The system's memory warning: every loaded view controller of the windows (children and
  // presented ones included) hears "didReceiveMemoryWarning", then
  // "UIApplicationDidReceiveMemoryWarningNotification" is posted on the default center.
  void simulateMemoryWarning();

  UIApplication();

 private:
  friend class UIWindow;
  std::shared_ptr<UIWindow> keyWindow_;
  std::vector<std::shared_ptr<UIWindow>> windows_;
  UIStatusBarStyle statusBarStyle_ = UIStatusBarStyle::Default;
};

}  // namespace uikit
