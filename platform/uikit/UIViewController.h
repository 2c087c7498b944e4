// View controllers: a lazily loaded root view, the appearance lifecycle, children, and modal
// presentation.
//
// The lifecycle methods ("loadView", "viewDidLoad", "viewWillAppear:", "viewDidAppear:",
// "viewWillDisappear:", "viewDidDisappear:", "viewDidLayoutSubviews", "didReceiveMemoryWarning")
// are runtime methods, sent by the controller itself, so subclasses and hooks override them; the
// base implementations do nothing except "loadView", which makes the default view.
//
// Presentation follows the phone's rules: the presentation context is the outermost parent (a
// navigation controller, say); presenting on a context that already presents something, or is
// dismissing something, fails with a logged warning and the completion is not called.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIView.h"

namespace uikit {

class UINavigationController;

enum class UIStatusBarStyle { Default = 0, LightContent = 1, DarkContent = 3 };

class UIViewController : public UIResponder {
 public:
  static objc::Class* staticClass();
  explicit UIViewController(objc::Class* cls = nullptr);

  // The root view, loaded on first use: "loadView" then "viewDidLoad".
  std::shared_ptr<UIView> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }

  const std::string& title() const { return title_; }
  // Also titles the navigation item, as on the phone.
  void setTitle(std::string title);
  std::shared_ptr<UINavigationItem> navigationItem();
  const BarItems& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(BarItems items) { toolbarItems_ = std::move(items); }
  UIStatusBarStyle preferredStatusBarStyle() const;

  // The nearest ancestor that is a navigation controller.
  std::shared_ptr<UINavigationController> navigationController() const;
  std::shared_ptr<UIViewController> parentViewController() const { return parent_.get(); }
  const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const {
    return children_;
  }
  void addChildViewController(const std::shared_ptr<UIViewController>& child);
  void removeFromParentViewController();

  // Presentation, through "presentViewController:animated:completion:" and
  // "dismissViewControllerAnimated:completion:". present answers whether it presented.
  bool presentViewController(const std::shared_ptr<UIViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  // What this controller's presentation context presents, or none.
  std::shared_ptr<UIViewController> presentedViewController() const;
  // The context that presented this controller, or none.
  std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.get(); }
  // The outermost parent: the controller that presents and is presented for this one.
  std::shared_ptr<UIViewController> presentationContext();
  // Between the start of its dismissal and the end of the dismissal's animation.
  bool isBeingDismissed() const { return beingDismissed_; }

  bool isEditing() const { return editing_; }
  // Sends "setEditing:animated:".
  void setEditing(bool editing, bool animated);

  // Typed wrappers over the lifecycle messages.
  void viewWillAppear(bool animated);
  void viewDidAppear(bool animated);
  void viewWillDisappear(bool animated);
  void viewDidDisappear(bool animated);
  void didReceiveMemoryWarning();

  // Whether the controller's view is on screen now (between did-appear and will-disappear).
  bool isVisible() const { return appearance_ == Appearance::Appeared; }

  // The children that take part in this controller's appearance: a navigation controller's top
  // controller, say. Plain controllers: their children.
  virtual std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const;

 protected:
  // "loadView"'s base behaviour: a plain view of the screen's size.
  virtual std::shared_ptr<UIView> makeDefaultView();
  // "setEditing:animated:"'s base behaviour.
  virtual void applyEditing(bool editing, bool animated);
  friend void defineViewControllerMethods();
  friend void beginAppearance(const std::shared_ptr<UIViewController>&, bool, bool);
  friend void endAppearance(const std::shared_ptr<UIViewController>&, bool, bool);

 private:
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  bool presentNow(const std::shared_ptr<UIViewController>& controller, bool animated,
                  const ns::Value& completion);
  void dismissNow(bool animated, const ns::Value& completion);

  std::shared_ptr<UIView> view_;
  std::string title_;
  std::shared_ptr<UINavigationItem> navigationItem_;
  BarItems toolbarItems_;
  objc::Weak<UIViewController> parent_;
  std::vector<std::shared_ptr<UIViewController>> children_;
  std::shared_ptr<UIViewController> presented_;
  objc::Weak<UIViewController> presenting_;
  bool beingDismissed_ = false;
  bool dismissing_ = false;
  bool editing_ = false;
  Appearance appearance_ = Appearance::Disappeared;
};

// The appearance callbacks of a controller and its appearance children: "viewWillAppear:" or
// "viewWillDisappear:" (begin), then "viewDidAppear:" or "viewDidDisappear:" (end). A controller
// already in the requested state is passed over, so containers may forward freely.
void beginAppearance(const std::shared_ptr<UIViewController>& controller, bool appearing,
                     bool animated);
void endAppearance(const std::shared_ptr<UIViewController>& controller, bool appearing,
                   bool animated);
// Both steps at once, or the second after the animation when animated.
void appearanceTransition(const std::shared_ptr<UIViewController>& controller, bool appearing,
                          bool animated);

// The screen in points (the phone's 4.7-inch screen); the scale comes from graphics::UIScreen.
CGRect mainScreenBounds();

}  // namespace uikit
