/*
 * Implements the navigation controller's stack, its bars and the back-swipe delegate. The public
 * push, pop and set wrappers send runtime messages; the methods defineNavigationMethods installs
 * for those selectors do the work through pushNow, popTo and the setViewControllers lambda, so a
 * hooked method replaces the behaviour. Each change edits stack_ and the parent-child links, then
 * replaceTop sends appearance callbacks to the old and new top, ending them now or on the main
 * queue when animated. Whether a back swipe may begin comes from three runtime questions sent to
 * the transition delegate.
 */
#include "platform/uikit/UINavigationController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/uikit/Methods.h"
#include "platform/uikit/Selectors.h"

namespace uikit {

using detail::classNamed;
using detail::selfAs;

UINavigationBar::UINavigationBar() : UIView(CGRect::make(0, 20, 375, 44), staticClass()) {}

objc::Class* UINavigationBar::staticClass() {
  static objc::Class* cls = classNamed("UINavigationBar");
  return cls;
}

// The standard appearance's colour wins when it has one; otherwise the bar tint, which may itself
// be empty, so callers must handle no colour.
std::optional<Color> UINavigationBar::effectiveBackground() const {
  if (standard_ && standard_->backgroundColor) return standard_->backgroundColor;
  return barTintColor_;
}

std::optional<Color> UINavigationBar::effectiveTitleColor() const {
  if (standard_ && standard_->titleColor) return standard_->titleColor;
  return titleColor_;
}

// Sits on the bottom edge: 623 + 44 = 667, the height of the default visible area.
UIToolbar::UIToolbar() : UIView(CGRect::make(0, 623, 375, 44), staticClass()) {}

objc::Class* UIToolbar::staticClass() {
  static objc::Class* cls = classNamed("UIToolbar");
  return cls;
}

UINavigationInteractiveTransition::UINavigationInteractiveTransition()
    : objc::Object(staticClass()) {}

objc::Class* UINavigationInteractiveTransition::staticClass() {
  static objc::Class* cls = classNamed("_UINavigationInteractiveTransition");
  return cls;
}

// A subclass passes its own class; the bar, toolbar, transition delegate and gesture recognizer
// are all made up front.
UINavigationController::UINavigationController(objc::Class* cls)
    : UIViewController(cls ? cls : staticClass()),
      navigationBar_(std::make_shared<UINavigationBar>()),
      toolbar_(std::make_shared<UIToolbar>()),
      interactiveTransition_(std::make_shared<UINavigationInteractiveTransition>()),
      gestureRecognizer_(objc::createInstance(classNamed("UIScreenEdgePanGestureRecognizer"))) {}

// Pushes through pushNow, not the runtime message, so a hook on pushViewController:animated: never
// sees the root; the new controller is not visible yet, so replaceTop sends no callbacks.
std::shared_ptr<UINavigationController> UINavigationController::withRoot(
    const std::shared_ptr<UIViewController>& root) {
  auto navigation = std::make_shared<UINavigationController>();
  navigation->pushNow(root, false);
  return navigation;
}

objc::Class* UINavigationController::staticClass() {
  static objc::Class* cls = classNamed("UINavigationController");
  return cls;
}

// The bars learn their owner only here, so until the view is built their navigationController() is
// empty; the toolbar starts hidden because toolbarHidden_ defaults to true.
std::shared_ptr<UIView> UINavigationController::makeDefaultView() {
  auto view = UIViewController::makeDefaultView();
  auto me = std::static_pointer_cast<UINavigationController>(self());
  navigationBar_->owner_ = me;
  toolbar_->owner_ = me;
  view->addSubview(navigationBar_);
  view->addSubview(toolbar_);
  toolbar_->setHidden(toolbarHidden_);
  return view;
}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
  auto presented = presentedViewController();
  return presented ? presented : topViewController();
}

// Only the top controller is forwarded appearance callbacks; an empty stack forwards none.
std::vector<std::shared_ptr<UIViewController>> UINavigationController::appearanceChildren() const {
  if (stack_.empty()) return {};
  return {stack_.back()};
}

// Sent as a message rather than calling pushNow, so a replaced or hooked method decides what
// happens.
void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller,
                                                bool animated) {
  objc::send(self(), sel::pushViewController, {objc::box(controller), animated});
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
  return objc::as<UIViewController>(objc::send(self(), sel::popViewControllerAnimated, {animated}));
}

namespace {

// Anything that is not an array gives an empty list, and items that are not view controllers are
// dropped.
std::vector<std::shared_ptr<UIViewController>> controllersIn(const ns::Value& value) {
  std::vector<std::shared_ptr<UIViewController>> controllers;
  if (const auto* array = value.array()) {
    for (const auto& item : *array) {
      if (auto controller = objc::as<UIViewController>(item)) controllers.push_back(controller);
    }
  }
  return controllers;
}

ns::Value arrayOf(const std::vector<std::shared_ptr<UIViewController>>& controllers) {
  ns::Array array;
  for (const auto& controller : controllers) array.push_back(objc::box(controller));
  return array;
}

}  // namespace

std::vector<std::shared_ptr<UIViewController>>
UINavigationController::popToRootViewControllerAnimated(bool animated) {
  return controllersIn(objc::send(self(), sel::popToRootViewControllerAnimated, {animated}));
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& controller, bool animated) {
  return controllersIn(
      objc::send(self(), sel::popToViewController, {objc::box(controller), animated}));
}

void UINavigationController::setViewControllers(
    std::vector<std::shared_ptr<UIViewController>> controllers, bool animated) {
  objc::send(self(), sel::setViewControllers, {arrayOf(controllers), animated});
}

// Example: pushing B over A with animation sends A's will-disappear and B's will-appear now, then
// A's did-disappear and B's did-appear on a later main-queue turn. Both begin calls come before
// either end call.
void UINavigationController::replaceTop(const std::shared_ptr<UIViewController>& leaving,
                                        const std::shared_ptr<UIViewController>& arriving,
                                        bool animated) {
  // Before the controller is on screen the stack changes with no callbacks at all; replacing a
  // controller with itself sends none either.
  if (!isVisible() || leaving == arriving) return;
  if (arriving) arriving->view();  // the arriving screen loads before anything disappears
  if (leaving) beginAppearance(leaving, false, animated);
  if (arriving) beginAppearance(arriving, true, animated);
  // The lambda captures both pointers by value, keeping the controllers alive until the queued
  // work runs.
  detail::afterAnimation(animated, [leaving, arriving, animated] {
    if (leaving) endAppearance(leaving, false, animated);
    if (arriving) endAppearance(arriving, true, animated);
  });
}

// A null, an already stacked or a presented controller leaves the stack unchanged; the last two
// are logged. The child link and the push come before replaceTop, so the arriving controller is
// already the top.
void UINavigationController::pushNow(const std::shared_ptr<UIViewController>& controller,
                                     bool animated) {
  if (!controller) return;
  if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
    ns::log::plain(
        "Pushing the same view controller instance (%@) more than once is not "
        "supported",
        controller->description());
    return;
  }
  if (controller->presentingViewController()) {
    ns::log::plain("Pushing a presented view controller (%@) is not supported",
                   controller->description());
    return;
  }
  auto leaving = topViewController();
  addChildViewController(controller);
  stack_.push_back(controller);
  replaceTop(leaving, controller, animated);
}

// Keeps the bottom `keep` controllers and answers the rest, bottom first. Example: stack [A, B, C,
// D], keep 2 gives [C, D]; D leaves, B arrives. keep 0 would empty the stack and keep >= size has
// nothing to pop, so both answer empty.
std::vector<std::shared_ptr<UIViewController>> UINavigationController::popTo(size_t keep,
                                                                             bool animated) {
  if (keep == 0 || keep >= stack_.size()) return {};
  auto leaving = stack_.back();
  std::vector<std::shared_ptr<UIViewController>> popped(stack_.begin() + static_cast<long>(keep),
                                                        stack_.end());
  stack_.resize(keep);
  // keep is at least 1 here, so back() is the arriving controller.
  replaceTop(leaving, stack_.back(), animated);
  for (const auto& controller : popped) {
    // The leaving top stays a child until its disappearance has ended.
    if (controller != leaving || !animated) {
      // In the example, C is unlinked at once even when animated; only D waits.
      controller->removeFromParentViewController();
    } else {
      detail::afterAnimation(true, [controller] { controller->removeFromParentViewController(); });
    }
  }
  return popped;
}

// The animated flag is ignored; the toolbar shows or hides at once.
void UINavigationController::setToolbarHidden(bool hidden, bool) {
  toolbarHidden_ = hidden;
  toolbar_->setHidden(hidden);
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
  navigationBarHidden_ = hidden;
  navigationBar_->setHidden(hidden);
}

// Example: the previous item is titled "Inbox" with no back item, so the answer is "Inbox"; a back
// item with an empty title falls through to that title too.
std::optional<std::string> UINavigationController::backButtonTitle() const {
  if (stack_.size() < 2) return std::nullopt;
  if (stack_.back()->navigationItem()->hidesBackButton()) return std::nullopt;
  if (!stack_.back()->navigationItem()->leftBarButtonItems().empty()) return std::nullopt;
  const auto& previous = stack_[stack_.size() - 2];
  auto item = previous->navigationItem();
  if (item->backBarButtonItem() && !item->backBarButtonItem()->title().empty()) {
    return item->backBarButtonItem()->title();
  }
  if (!item->title().empty()) return item->title();
  return std::string("Back");
}

// The parent is set on every call, so whoever gets the delegate finds it pointing at this
// controller.
std::shared_ptr<UINavigationInteractiveTransition> UINavigationController::interactiveTransition() {
  interactiveTransition_->setParent(
      std::static_pointer_cast<UINavigationController>(shared_from_this()));
  return interactiveTransition_;
}

// The questions are asked in order and && stops at the first false; a fresh touch is made each
// call, and the gesture is passed as both recognizers in the third question.
bool UINavigationController::interactivePopAllowed() {
  if (stack_.size() < 2) return false;
  auto delegate = interactiveTransition();
  auto gesture = objc::box(gestureRecognizer_);
  auto touch = objc::box(objc::createInstance(classNamed("UITouch")));
  return objc::sendBool(delegate, sel::gestureRecognizerShouldBegin, {gesture}) &&
         objc::sendBool(delegate, sel::gestureRecognizerShouldReceiveTouch, {gesture, touch}) &&
         objc::sendBool(delegate,
                        sel::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer,
                        {gesture, gesture});
}

// Must run after the class loop in registerClasses, as objc_getClass here needs these classes to
// exist.
void defineNavigationMethods() {
  using objc::defineMethod;
  using Controllers = std::vector<std::shared_ptr<UIViewController>>;
  objc::Class* transition = objc::objc_getClass("_UINavigationInteractiveTransition");
  // The three answers default to true, so the back swipe is allowed unless a module hooks one of
  // them.
  defineMethod(transition, sel::gestureRecognizerShouldReceiveTouch,
               [](const objc::id&, const objc::id&, const objc::id&) { return true; });
  defineMethod(transition, sel::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer,
               [](const objc::id&, const objc::id&, const objc::id&) { return true; });
  defineMethod(transition, sel::gestureRecognizerShouldBegin,
               [](const objc::id&, const objc::id&) { return true; });
  defineMethod(
      transition, "_parent",
      [](const std::shared_ptr<UINavigationInteractiveTransition>& me) { return me->parent(); });

  objc::Class* toolbar = objc::objc_getClass("UIToolbar");
  defineMethod(toolbar, "items", [](const std::shared_ptr<UIToolbar>& me) { return me->items(); });
  defineMethod(toolbar, "setItems:animated:",
               [](const std::shared_ptr<UIToolbar>& me, BarItems items, bool /*animated*/) {
                 me->setItems(std::move(items));
               });

  using Self = std::shared_ptr<UINavigationController>;
  objc::Class* cls = objc::objc_getClass("UINavigationController");
  defineMethod(cls, sel::pushViewController,
               [](const Self& me, const std::shared_ptr<UIViewController>& controller,
                  bool animated) { me->pushNow(controller, animated); });
  // The root is never popped: with one controller this answers null. popTo(size - 1) pops exactly
  // the top, which it answers.
  defineMethod(cls, sel::popViewControllerAnimated,
               [](const Self& me, bool animated) -> std::shared_ptr<UIViewController> {
                 if (me->stack_.size() < 2) return nullptr;
                 auto popped = me->popTo(me->stack_.size() - 1, animated);
                 return popped.empty() ? nullptr : popped.front();
               });
  defineMethod(cls, sel::popToRootViewControllerAnimated,
               [](const Self& me, bool animated) { return me->popTo(1, animated); });
  // A target not on the stack answers an empty value, which the typed wrapper turns into an empty
  // list; the top itself gives keep equal to size, so nothing is popped.
  defineMethod(cls, sel::popToViewController,
               [](const Self& me, const std::shared_ptr<UIViewController>& target,
                  bool animated) -> ns::Value {
                 auto found = std::find(me->stack_.begin(), me->stack_.end(), target);
                 if (found == me->stack_.end()) return {};
                 auto keep = static_cast<size_t>(found - me->stack_.begin()) + 1;
                 return arrayOf(me->popTo(keep, animated));
               });
  // Old controllers missing from the new list are unlinked at once, except the leaving top, which
  // stays a child until its disappearance ends. An empty list leaves no top, so only the leaving
  // controller gets callbacks.
  defineMethod(
      cls, sel::setViewControllers,
      [](const Self& me, const Controllers& controllers, bool animated) {
        auto leaving = me->topViewController();
        for (const auto& old : me->stack_) {
          if (std::find(controllers.begin(), controllers.end(), old) == controllers.end() &&
              old != leaving) {
            old->removeFromParentViewController();
          }
        }
        me->stack_.clear();
        for (const auto& controller : controllers) {
          // A controller already parented here is kept as a child rather than added a second time.
          if (controller->parentViewController() != me) me->addChildViewController(controller);
          me->stack_.push_back(controller);
        }
        me->replaceTop(leaving, me->topViewController(), animated);
        // A leaving top that is also in the new list keeps its parent link.
        if (leaving &&
            std::find(controllers.begin(), controllers.end(), leaving) == controllers.end()) {
          detail::afterAnimation(animated,
                                 [leaving] { leaving->removeFromParentViewController(); });
        }
      });
  defineMethod(cls, "topViewController", [](const Self& me) { return me->topViewController(); });
  defineMethod(cls, "setToolbarHidden:animated:", [](const Self& me, bool hidden, bool animated) {
    me->setToolbarHidden(hidden, animated);
  });
}

}  // namespace uikit
