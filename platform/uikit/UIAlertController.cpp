/*
 * Implements the alert controller and the older delegate-driven alerts. A UIAlertController
 * collects UIAlertAction objects and text fields; tapAction dismisses it from its presenter and
 * then runs the action's handler. UIAlertView and UIActionSheet share LegacyAlert, which keeps
 * button titles by index and a weak delegate. The delegate receives selectors built from a
 * per-class prefix. show adds the alert to a process-wide list of alerts on screen, and close
 * removes it. defineAlertMethods exposes show and close to the message-sending runtime for both
 * older classes.
 */
#include "platform/uikit/UIAlertController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/uikit/Methods.h"

namespace uikit {

using detail::classNamed;

UIAlertAction::UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
    : objc::Object(staticClass()),
      title_(std::move(title)),
      style_(style),
      handler_(std::move(handler)) {}
objc::Class* UIAlertAction::staticClass() {
  // Looked up once on the first call; later calls return the cached class.
  static objc::Class* cls = classNamed("UIAlertAction");
  return cls;
}

UIAlertController::UIAlertController(std::string title, std::string message,
                                     UIAlertControllerStyle style, objc::Class* cls)
    : UIViewController(cls ? cls : staticClass()),
      alertTitle_(std::move(title)),
      message_(std::move(message)),
      style_(style) {}
objc::Class* UIAlertController::staticClass() {
  static objc::Class* cls = classNamed("UIAlertController");
  return cls;
}

void UIAlertController::addAction(const std::shared_ptr<UIAlertAction>& action) {
  if (!action) return;
  // Only a new Cancel action triggers the scan, so any number of Default and Destructive actions
  // are accepted.
  if (action->style() == UIAlertActionStyle::Cancel &&
      std::any_of(actions_.begin(), actions_.end(),
                  [](const auto& a) { return a->style() == UIAlertActionStyle::Cancel; })) {
    ns::log::plain(
        "UIAlertController can only have one action with a style of "
        "UIAlertActionStyleCancel");
    return;
  }
  actions_.push_back(action);
}

void UIAlertController::addTextField(
    const std::function<void(const std::shared_ptr<UITextField>&)>& configure) {
  // The field starts at a fixed 240 by 24 frame; the configure block runs before the field is
  // stored, so textFields() does not yet contain it inside the block.
  auto field = std::make_shared<UITextField>(CGRect::make(0, 0, 240, 24));
  if (configure) configure(field);
  textFields_.push_back(field);
}

bool UIAlertController::tapAction(const std::shared_ptr<UIAlertAction>& action) {
  if (!action || !action->isEnabled()) return false;
  // An action belonging to another controller is refused even when it is enabled.
  if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return false;
  auto keep = self();  // the presenter lets go of the alert when it is dismissed
  // Dismissal comes before the handler, so inside the handler the presenter no longer reports this
  // alert as presented.
  dismissViewControllerAnimated(false);
  if (action->handler()) action->handler()(action);
  return true;
}

// ---- Older alerts --------------------------------------------------------------------------

namespace {
std::vector<std::shared_ptr<LegacyAlert>>& shown() {
  // An alert stays alive while listed here, even if callers drop their pointers.
  static std::vector<std::shared_ptr<LegacyAlert>> alerts;  // main thread only
  return alerts;
}
}  // namespace

LegacyAlert::LegacyAlert(objc::Class* cls, std::string title, std::string message,
                         const objc::id& delegate, const char* delegatePrefix)
    : UIView(CGRect::make(52, 250, 270, 140), cls),
      title_(std::move(title)),
      message_(std::move(message)),
      delegate_(delegate),
      delegatePrefix_(delegatePrefix) {}

std::string LegacyAlert::buttonTitleAtIndex(int64_t index) const {
  // Any out-of-range index, including the -1 used for an absent cancel button, yields an empty
  // title.
  if (index < 0 || index >= numberOfButtons()) return "";
  return buttons_[static_cast<size_t>(index)];
}

int64_t LegacyAlert::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  // Returns the new last index: 0 for the first button, 3 for a fourth.
  return numberOfButtons() - 1;
}

void LegacyAlert::show() {
  // A second show does not list the alert twice.
  if (visible_) return;
  visible_ = true;
  shown().push_back(std::static_pointer_cast<LegacyAlert>(self()));
}

void LegacyAlert::sendToDelegate(const char* what, int64_t index) {
  auto delegate = delegate_.get();
  // The prefix is "alertView" or "actionSheet", so what ":clickedButtonAtIndex:" becomes
  // "alertView:clickedButtonAtIndex:".
  std::string selector = std::string(delegatePrefix_) + what;
  // Nothing is sent if the weak delegate is gone or lacks the selector; the arguments are the
  // boxed alert and the index.
  if (delegate && delegate->respondsToSelector(selector)) {
    objc::send(delegate, selector, {objc::box(self()), index});
  }
}

bool LegacyAlert::tapButton(int64_t index) {
  // A hidden alert refuses taps, so once closed it cannot report a second click.
  if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
  // Holds the alert because close drops the list's reference while the delegate is still to be
  // called.
  auto keep = self();
  sendToDelegate(":clickedButtonAtIndex:", index);
  close();
  sendToDelegate(":didDismissWithButtonIndex:", index);
  return true;
}

// Unlike tapButton, this does no visibility or range check and sends no click message; the
// animated flag is ignored.
void LegacyAlert::dismissWithClickedButtonIndex(int64_t index, bool) {
  auto keep = self();
  close();
  sendToDelegate(":didDismissWithButtonIndex:", index);
}

void LegacyAlert::close() {
  visible_ = false;
  // Removes entries by identity; closing an alert that is not listed only clears the flag.
  std::erase_if(shown(), [this](const auto& alert) { return alert.get() == this; });
}

// Returns a copy, so callers can close alerts while iterating over it.
std::vector<std::shared_ptr<LegacyAlert>> LegacyAlert::visibleAlerts() { return shown(); }

UIAlertView::UIAlertView(std::string title, std::string message, const objc::id& delegate,
                         const std::string& cancelButtonTitle,
                         const std::vector<std::string>& otherButtons, objc::Class* cls)
    : LegacyAlert(cls ? cls : staticClass(), std::move(title), std::move(message), delegate,
                  "alertView") {
  // An empty cancel title leaves cancelIndex_ at -1, and the other buttons then start at 0.
  if (!cancelButtonTitle.empty()) cancelIndex_ = addButtonWithTitle(cancelButtonTitle);
  for (const auto& button : otherButtons) addButtonWithTitle(button);
}
objc::Class* UIAlertView::staticClass() {
  static objc::Class* cls = classNamed("UIAlertView");
  return cls;
}

UIActionSheet::UIActionSheet(std::string title, const objc::id& delegate,
                             const std::string& cancelButtonTitle,
                             const std::string& destructiveButtonTitle,
                             const std::vector<std::string>& otherButtons, objc::Class* cls)
    : LegacyAlert(cls ? cls : staticClass(), std::move(title), "", delegate, "actionSheet") {
  if (!destructiveButtonTitle.empty())
    destructiveIndex_ = addButtonWithTitle(destructiveButtonTitle);
  for (const auto& button : otherButtons) addButtonWithTitle(button);
  // Cancel goes after the others: "Delete", {"Share"}, "Cancel" gives indexes 0, 1, 2 with cancel
  // at 2.
  if (!cancelButtonTitle.empty()) cancelIndex_ = addButtonWithTitle(cancelButtonTitle);
}
objc::Class* UIActionSheet::staticClass() {
  static objc::Class* cls = classNamed("UIActionSheet");
  return cls;
}

void defineAlertMethods() {
  for (const char* name : {"UIAlertView", "UIActionSheet"}) {
    objc::Class* cls = objc::objc_getClass(name);
    // Both classes get the same two methods, forwarding to LegacyAlert.
    objc::defineMethod(cls, "show", [](const std::shared_ptr<LegacyAlert>& me) { me->show(); });
    objc::defineMethod(cls, "close", [](const std::shared_ptr<LegacyAlert>& me) { me->close(); });
  }
}

}  // namespace uikit
