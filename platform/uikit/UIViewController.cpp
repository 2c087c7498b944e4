/*
 * Implements view controllers: a view loaded lazily, a parent/child tree, modal presentation and
 * dismissal, and the appearance callbacks that surround them. Public calls such as
 * presentViewController, setEditing and the appearance methods send runtime messages. The defaults
 * in defineViewControllerMethods call back into presentNow, dismissNow and applyEditing, so a
 * registered subclass can replace any step. Presentation state sits on the root of the parent tree
 * (presented_, dismissing_) and on the presented controller (presenting_). beginAppearance and
 * endAppearance move each controller and its children through the appearance states one step at a
 * time.
 */
#include "platform/uikit/UIViewController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/uikit/Methods.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UINavigationController.h"

namespace uikit {

using detail::classNamed;
using detail::selfAs;

// A fixed 375 by 667 screen that default views here are sized to.
CGRect mainScreenBounds() { return CGRect::make(0, 0, 375, 667); }

UIViewController::UIViewController(objc::Class* cls) : UIResponder(cls ? cls : staticClass()) {}

objc::Class* UIViewController::staticClass() {
  static objc::Class* cls = classNamed("UIViewController");
  return cls;
}

// On first access, sends loadView, whose default sets view_ through makeDefaultView. If an
// override left view_ empty, falls back to makeDefaultView, then sends viewDidLoad. view_ is set
// before viewDidLoad, so calling view() from there does not load again.
std::shared_ptr<UIView> UIViewController::view() {
  if (!view_) {
    objc::send(self(), sel::loadView);
    if (!view_) view_ = makeDefaultView();
    objc::send(self(), sel::viewDidLoad);
  }
  return view_;
}

std::shared_ptr<UIView> UIViewController::makeDefaultView() {
  auto view = std::make_shared<UIView>(mainScreenBounds());
  view->setBackgroundColor(Color(graphics::UIColor::whiteColor()));
  return view;
}

void UIViewController::setTitle(std::string title) {
  // title_ is kept so that a navigation item created later starts with it. navigationItem()
  // creates the item here if needed.
  title_ = title;
  navigationItem()->setTitle(std::move(title));
}

std::shared_ptr<UINavigationItem> UIViewController::navigationItem() {
  if (!navigationItem_) {
    navigationItem_ = std::make_shared<UINavigationItem>();
    navigationItem_->setTitle(title_);
  }
  return navigationItem_;
}

UIStatusBarStyle UIViewController::preferredStatusBarStyle() const {
  // self() is non-const, hence the cast. The answer comes through the runtime so an override
  // counts; the registered default is 0.
  auto self = const_cast<UIViewController*>(this)->self();
  return static_cast<UIStatusBarStyle>(objc::sendInteger(self, "preferredStatusBarStyle"));
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
  // Returns the nearest navigation controller among the ancestors, not the controller itself.
  for (auto at = parent_.get(); at; at = at->parent_.get()) {
    if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(at)) return navigation;
  }
  return nullptr;
}

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
  if (!child || child.get() == this) return;
  // Detaching first means a controller moved between parents is only ever listed by one.
  child->removeFromParentViewController();
  children_.push_back(child);
  child->parent_ = std::static_pointer_cast<UIViewController>(self());
}

void UIViewController::removeFromParentViewController() {
  auto parent = parent_.get();
  parent_ = {};
  if (parent) std::erase_if(parent->children_, [this](const auto& c) { return c.get() == this; });
}

std::shared_ptr<UIViewController> UIViewController::presentationContext() {
  // Presentation state lives on the topmost parent, so a child presents and dismisses on behalf of
  // its whole tree.
  auto context = std::static_pointer_cast<UIViewController>(self());
  while (auto parent = context->parent_.get()) context = parent;
  return context;
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
  auto context = const_cast<UIViewController*>(this)->presentationContext();
  return context->presented_;
}

bool UIViewController::presentViewController(const std::shared_ptr<UIViewController>& controller,
                                             bool animated, std::function<void()> completion) {
  ns::Value block;
  if (completion) {
    // The completion is wrapped in a runtime block so it can travel as a message argument. With no
    // completion, an empty value is sent.
    block = objc::makeBlock([completion](const objc::Args&) {
      completion();
      return ns::Value();
    });
  }
  return objc::sendBool(self(), sel::presentViewController,
                        {objc::box(controller), animated, block});
}

void UIViewController::dismissViewControllerAnimated(bool animated,
                                                     std::function<void()> completion) {
  ns::Value block;
  if (completion) {
    block = objc::makeBlock([completion](const objc::Args&) {
      completion();
      return ns::Value();
    });
  }
  objc::send(self(), sel::dismissViewControllerAnimated, {animated, block});
}

bool UIViewController::presentNow(const std::shared_ptr<UIViewController>& controller,
                                  bool animated, const ns::Value& completion) {
  auto context = presentationContext();
  if (!controller) return false;
  // One presentation per context: presenting while another is shown, or while a dismissal runs,
  // logs a warning and fails.
  if (context->presented_ || context->dismissing_) {
    ns::log::plain(
        "Warning: Attempt to present %@ on %@ which is already presenting %@",
        controller->description(), context->description(),
        context->presented_ ? context->presented_->description() : std::string("(a dismissal)"));
    return false;
  }
  // A controller that is already presented or is embedded in a parent is refused.
  if (controller->presenting_ || controller->parent_.get()) {
    ns::log::plain("Application tried to present modally an active controller %@.",
                   controller->description());
    return false;
  }
  // The links are set before the appearance calls, so viewWillAppear already sees the
  // presentation.
  context->presented_ = controller;
  controller->presenting_ = context;
  controller->view();
  beginAppearance(controller, true, animated);
  // viewDidAppear and the completion come after the animation step.
  detail::afterAnimation(animated, [controller, animated, completion] {
    endAppearance(controller, true, animated);
    objc::callBlock(completion);
  });
  return true;
}

void UIViewController::dismissNow(bool animated, const ns::Value& completion) {
  auto context = presentationContext();
  // Called on a presenter, dismisses what it presents. Called on a presented controller with
  // nothing above it, dismisses that controller from its presenter.
  std::shared_ptr<UIViewController> target = context->presented_;
  if (!target) {
    if (auto presenting = context->presenting_.get()) {
      target = context;
      context = presenting;
    }
  }
  // With nothing to dismiss, or a dismissal already running, the completion runs at once and
  // nothing changes.
  if (!target || context->dismissing_) {
    objc::callBlock(completion);
    return;
  }
  // Whatever the target presents goes with it, the topmost first.
  std::vector<std::shared_ptr<UIViewController>> leaving{target};
  while (leaving.back()->presented_) leaving.push_back(leaving.back()->presented_);
  // Reversed so the topmost goes first. If A presents B and B presents C, dismissing from A gives
  // the order C, B.
  std::reverse(leaving.begin(), leaving.end());
  for (const auto& controller : leaving) {
    controller->beingDismissed_ = true;
    beginAppearance(controller, false, animated);
  }
  // Set now so that a present or dismiss arriving during the animation is turned away until the
  // closure clears it.
  context->dismissing_ = true;
  detail::afterAnimation(animated, [context, leaving, animated, completion] {
    for (const auto& controller : leaving) {
      endAppearance(controller, false, animated);
      // Each leaving controller drops its links. The context is not in the list, so its presented_
      // is reset separately afterwards.
      controller->presented_.reset();
      controller->presenting_ = {};
      controller->beingDismissed_ = false;
    }
    context->presented_.reset();
    context->dismissing_ = false;
    objc::callBlock(completion);
  });
}

void UIViewController::setEditing(bool editing, bool animated) {
  objc::send(self(), sel::setEditing, {editing, animated});
}

// Reached through the runtime setEditing default. Overrides such as UITableViewController's call
// this and then add their own step.
void UIViewController::applyEditing(bool editing, bool) { editing_ = editing; }

void UIViewController::viewWillAppear(bool animated) {
  objc::send(self(), sel::viewWillAppear, {animated});
}
void UIViewController::viewDidAppear(bool animated) {
  objc::send(self(), sel::viewDidAppear, {animated});
}
void UIViewController::viewWillDisappear(bool animated) {
  objc::send(self(), sel::viewWillDisappear, {animated});
}
void UIViewController::viewDidDisappear(bool animated) {
  objc::send(self(), sel::viewDidDisappear, {animated});
}
void UIViewController::didReceiveMemoryWarning() { objc::send(self(), "didReceiveMemoryWarning"); }

std::vector<std::shared_ptr<UIViewController>> UIViewController::appearanceChildren() const {
  return children_;
}

void beginAppearance(const std::shared_ptr<UIViewController>& controller, bool appearing,
                     bool animated) {
  using A = UIViewController::Appearance;
  if (!controller) return;
  if (appearing) {
    // An appearance already in progress or done is left alone with its children, so viewWillAppear
    // is not sent twice.
    if (controller->appearance_ == A::Appeared || controller->appearance_ == A::Appearing) return;
    controller->view();
    controller->appearance_ = A::Appearing;
    controller->viewWillAppear(animated);
    // The view is laid out and viewDidLayoutSubviews is sent before the children begin, so the
    // parent's layout always precedes theirs.
    controller->view()->layoutIfNeeded();
    objc::send(controller, sel::viewDidLayoutSubviews);
  } else {
    if (controller->appearance_ == A::Disappeared || controller->appearance_ == A::Disappearing) {
      return;
    }
    controller->appearance_ = A::Disappearing;
    controller->viewWillDisappear(animated);
  }
  for (const auto& child : controller->appearanceChildren()) {
    beginAppearance(child, appearing, animated);
  }
}

void endAppearance(const std::shared_ptr<UIViewController>& controller, bool appearing,
                   bool animated) {
  using A = UIViewController::Appearance;
  if (!controller) return;
  // end only completes the matching begin. Otherwise the controller and its children are left as
  // they are, so an end without a begin does nothing.
  if (appearing && controller->appearance_ == A::Appearing) {
    controller->appearance_ = A::Appeared;
    controller->viewDidAppear(animated);
  } else if (!appearing && controller->appearance_ == A::Disappearing) {
    controller->appearance_ = A::Disappeared;
    controller->viewDidDisappear(animated);
  } else {
    return;
  }
  for (const auto& child : controller->appearanceChildren()) {
    endAppearance(child, appearing, animated);
  }
}

void appearanceTransition(const std::shared_ptr<UIViewController>& controller, bool appearing,
                          bool animated) {
  beginAppearance(controller, appearing, animated);
  // Runs both halves for a controller whose appearance is not tied to a present or dismiss.
  detail::afterAnimation(animated, [controller, appearing, animated] {
    endAppearance(controller, appearing, animated);
  });
}

void defineViewControllerMethods() {
  using objc::defineMethod;
  using Self = std::shared_ptr<UIViewController>;
  objc::Class* cls = objc::objc_getClass("UIViewController");
  // The default loadView uses the virtual makeDefaultView, so a subclass overriding it, such as
  // the table controller, changes the loaded view.
  defineMethod(cls, sel::loadView, [](const Self& me) { me->view_ = me->makeDefaultView(); });
  // The overridable steps of the life cycle do nothing here.
  for (const char* selector : {sel::viewDidLoad, "viewWillLayoutSubviews",
                               sel::viewDidLayoutSubviews, "didReceiveMemoryWarning"}) {
    defineMethod(cls, selector, [](const objc::id&) {});
  }
  for (const char* selector :
       {sel::viewWillAppear, sel::viewDidAppear, sel::viewWillDisappear, sel::viewDidDisappear}) {
    defineMethod(cls, selector, [](const objc::id&, bool /*animated*/) {});
  }
  defineMethod(cls, "preferredStatusBarStyle", [](const objc::id&) { return int64_t{0}; });
  // Routing setEditing through the runtime lets a registered subclass override it. The default
  // calls the virtual applyEditing.
  defineMethod(cls, sel::setEditing, [](const Self& me, bool editing, bool animated) {
    me->applyEditing(editing, animated);
  });
  defineMethod(cls, sel::isEditing, [](const Self& me) { return me->isEditing(); });
  defineMethod(
      cls, sel::presentViewController,
      [](const Self& me, const Self& presented, bool animated, const ns::Value& completion) {
        return me->presentNow(presented, animated, completion);
      });
  defineMethod(cls, sel::dismissViewControllerAnimated,
               [](const Self& me, bool animated, const ns::Value& completion) {
                 me->dismissNow(animated, completion);
               });
  defineMethod(cls, "view", [](const Self& me) { return me->view(); });
  defineMethod(cls, sel::navigationController,
               [](const Self& me) { return me->navigationController(); });
  defineMethod(cls, "title", [](const Self& me) { return me->title(); });
  defineMethod(cls, sel::setTitle,
               [](const Self& me, const std::string& title) { me->setTitle(title); });
  defineMethod(cls, "navigationItem", [](const Self& me) { return me->navigationItem(); });
  defineMethod(cls, "presentedViewController",
               [](const Self& me) { return me->presentedViewController(); });
  defineMethod(cls, "parentViewController",
               [](const Self& me) { return me->parentViewController(); });
  defineMethod(cls, "isViewLoaded", [](const Self& me) { return me->isViewLoaded(); });
}

}  // namespace uikit
