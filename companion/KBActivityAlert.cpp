/*
 * Registers the two activity-alert runtime classes on first use and builds alerts that each own an
 * indicator which is already spinning. Both staticClass functions go through one once-guarded
 * registration, so whichever alert is built first registers both classes and the "show:" method.
 * The controller's show does not present directly: it sends "show:" through the runtime, so the
 * method defined here answers it unless the class's method is replaced. Only
 * alertControllerWithTitle adds the indicator to the alert's view; the constructor just creates
 * and holds it.
 */
#include "companion/KBActivityAlert.h"

#include <mutex>

#include "companion/KBSelectors.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/UIKit.h"

namespace companion {

namespace {

void registerActivityAlertClasses() {
  static std::once_flag once;
  // call_once keeps both classes and the method from being registered twice when the two
  // staticClass functions run at the same time.
  std::call_once(once, [] {
    uikit::registerClasses();
    objc::Class* controller = objc::registerClass("KBActivityAlertController", "UIAlertController");
    objc::registerClass("KBActivityAlertView", "UIAlertView");
    using Controller = std::shared_ptr<uikit::UIViewController>;
    objc::defineMethod(controller, kbkit::sel::show,
                       [](const Controller& alert, const Controller& presenter) {
                         // A null presenter answers false without presenting; otherwise the answer
                         // is whatever presentViewController reports.
                         return presenter && presenter->presentViewController(alert, true);
                       });
  });
}

std::shared_ptr<uikit::UIActivityIndicatorView> spinningIndicator(
    uikit::UIActivityIndicatorViewStyle style) {
  auto indicator = std::make_shared<uikit::UIActivityIndicatorView>(style);
  // Animation starts here, so the indicator is already spinning when the alert appears and nothing
  // else has to start it.
  indicator->startAnimating();
  return indicator;
}

}  // namespace

objc::Class* KBActivityAlertController::staticClass() {
  // The class must be registered before objc_getClass runs, or the lookup would find nothing; the
  // static caches the result after the first call.
  static objc::Class* cls = [] {
    registerActivityAlertClasses();
    return objc::objc_getClass("KBActivityAlertController");
  }();
  return cls;
}

KBActivityAlertController::KBActivityAlertController(std::string title, std::string message,
                                                     uikit::UIAlertControllerStyle style)
    : uikit::UIAlertController(std::move(title), std::move(message), style, staticClass()),
      indicator_(spinningIndicator(uikit::UIActivityIndicatorViewStyle::Gray)) {}

std::shared_ptr<KBActivityAlertController> KBActivityAlertController::alertControllerWithTitle(
    std::string title, std::string message, uikit::UIAlertControllerStyle style) {
  auto alert =
      std::make_shared<KBActivityAlertController>(std::move(title), std::move(message), style);
  // A controller built with the constructor alone holds the indicator but never adds it as a
  // subview.
  alert->view()->addSubview(alert->indicator_);
  return alert;
}

bool KBActivityAlertController::show(const std::shared_ptr<uikit::UIViewController>& presenter) {
  // The presenter travels as the single boxed argument of "show:".
  return objc::sendBool(self(), kbkit::sel::show, {objc::box(presenter)});
}

objc::Class* KBActivityAlertView::staticClass() {
  static objc::Class* cls = [] {
    registerActivityAlertClasses();
    return objc::objc_getClass("KBActivityAlertView");
  }();
  return cls;
}

KBActivityAlertView::KBActivityAlertView(std::string title, std::string message)
    : uikit::UIAlertView(std::move(title), std::move(message), nullptr, "", {}, staticClass()),
      indicator_(spinningIndicator(uikit::UIActivityIndicatorViewStyle::WhiteLarge)) {}

}  // namespace companion
