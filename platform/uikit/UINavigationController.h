// A navigation controller: a stack of view controllers under a navigation bar, with an optional
// toolbar, and the interactive (swipe) back gesture whose delegate the phone calls
// `_UINavigationInteractiveTransition`.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace uikit {

class UINavigationController;

// What bars look like (the platform's bar appearance object, reduced to colours).
struct UIBarAppearance {
  std::optional<Color> backgroundColor;
  std::optional<Color> titleColor;
};

class UINavigationBar : public UIView {
 public:
  static objc::Class* staticClass();
  UINavigationBar();

  const std::optional<Color>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color) { barTintColor_ = std::move(color); }
  const std::optional<Color>& titleColor() const { return titleColor_; }
  void setTitleColor(std::optional<Color> color) { titleColor_ = std::move(color); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  const std::optional<UIBarAppearance>& standardAppearance() const { return standard_; }
  void setStandardAppearance(std::optional<UIBarAppearance> a) { standard_ = std::move(a); }

  // The colours in effect: the standard appearance over the bar's own tint.
  std::optional<Color> effectiveBackground() const;
  std::optional<Color> effectiveTitleColor() const;

  // The navigation controller whose top screen the bar shows.
  std::shared_ptr<UINavigationController> navigationController() const { return owner_.get(); }
  // Its background under the status bar, the title (or the item's title view), the back button
  // with its chevron and the previous screen's title, and the items on either side.
  void drawRect(UIGraphicsContext& context, CGRect rect) override;
  // The title, the items' labels and the back button's title.
  void describe(ScreenDescription& screen) override;

 private:
  friend class UINavigationController;
  objc::Weak<UINavigationController> owner_;
  std::optional<Color> barTintColor_;
  std::optional<Color> titleColor_;
  bool translucent_ = true;
  std::optional<UIBarAppearance> standard_;
};

class UIToolbar : public UIView {
 public:
  static objc::Class* staticClass();
  UIToolbar();
  // Its items: a navigation controller's toolbar shows the top screen's toolbar items.
  BarItems items() const;
  void setItems(BarItems items) { items_ = std::move(items); }
  // The items from the left, flexible spaces sharing out the width that is left over.
  void drawRect(UIGraphicsContext& context, CGRect rect) override;
  void describe(ScreenDescription& screen) override;

 private:
  friend class UINavigationController;
  objc::Weak<UINavigationController> owner_;
  BarItems items_;
};

// The delegate of the interactive back gesture. Its three questions answer true unless a
// module hooks them; the gesture begins only when all three agree.
class UINavigationController;
class UINavigationInteractiveTransition : public objc::Object {
 public:
  static objc::Class* staticClass();
  UINavigationInteractiveTransition();
  // The navigation controller whose gesture it answers for (the runtime's `_parent`).
  std::shared_ptr<UINavigationController> parent() const { return parent_.get(); }
  void setParent(const std::shared_ptr<UINavigationController>& parent) { parent_ = parent; }

 private:
  objc::Weak<UINavigationController> parent_;
};

class UINavigationController : public UIViewController {
 public:
  static objc::Class* staticClass();
  explicit UINavigationController(objc::Class* cls = nullptr);
  // `initWithRootViewController:`.
  static std::shared_ptr<UINavigationController> withRoot(
      const std::shared_ptr<UIViewController>& root);

  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<UIViewController> topViewController() const;
  // The top controller, or what it presents.
  std::shared_ptr<UIViewController> visibleViewController() const;

  // Typed wrappers over "pushViewController:animated:", "popViewControllerAnimated:",
  // "popToRootViewControllerAnimated:", "popToViewController:animated:" and
  // "setViewControllers:animated:".
  void pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated);
  std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<UIViewController>> popToViewController(
      const std::shared_ptr<UIViewController>& controller, bool animated);
  void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                          bool animated);

  const std::shared_ptr<UINavigationBar>& navigationBar() const { return navigationBar_; }
  const std::shared_ptr<UIToolbar>& toolbar() const { return toolbar_; }
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden, bool animated = false);
  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  // The back button's title for the top controller: the previous controller's back item, else
  // its title, else "Back"; nothing at the root or when the top item hides it.
  std::optional<std::string> backButtonTitle() const;

  // The transition's delegate, told which controller it belongs to.
  std::shared_ptr<UINavigationInteractiveTransition> interactiveTransition();
  // Whether a swipe from the left edge would begin going back now: more than one controller and
  // the transition's delegate questions all answer true.
  bool interactivePopAllowed();

  std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const override;

 protected:
  std::shared_ptr<UIView> makeDefaultView() override;
  friend void defineNavigationMethods();

 private:
  void pushNow(const std::shared_ptr<UIViewController>& controller, bool animated);
  std::vector<std::shared_ptr<UIViewController>> popTo(size_t keep, bool animated);
  void replaceTop(const std::shared_ptr<UIViewController>& leaving,
                  const std::shared_ptr<UIViewController>& arriving, bool animated);

  std::vector<std::shared_ptr<UIViewController>> stack_;
  std::shared_ptr<UINavigationBar> navigationBar_;
  std::shared_ptr<UIToolbar> toolbar_;
  bool toolbarHidden_ = true;
  bool navigationBarHidden_ = false;
  std::shared_ptr<UINavigationInteractiveTransition> interactiveTransition_;
  objc::id gestureRecognizer_;
};

}  // namespace uikit
