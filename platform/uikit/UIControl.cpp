/*
 * Implements labels, image views, activity indicators and controls that send actions to weakly
 * held targets, chosen by an event bitmask. Buttons, switches and text fields act out a person's
 * gestures by firing those events. Text-field focus is one process-wide weak slot. Becoming or
 * resigning first responder is sent as a runtime message; the implementations that
 * defineControlMethods registers ask the delegate, move the slot, notify the delegate and fire the
 * editing events.
 */
#include "platform/uikit/UIControl.h"

#include <algorithm>

#include "platform/uikit/Methods.h"
#include "platform/uikit/Selectors.h"

namespace uikit {

using detail::classNamed;
using detail::selfAs;

UILabel::UILabel(CGRect frame, objc::Class* cls) : UIView(frame, cls ? cls : staticClass()) {}
objc::Class* UILabel::staticClass() {
  static objc::Class* cls = classNamed("UILabel");
  return cls;
}

UIImageView::UIImageView(CGRect frame, objc::Class* cls)
    : UIView(frame, cls ? cls : staticClass()) {}
objc::Class* UIImageView::staticClass() {
  static objc::Class* cls = classNamed("UIImageView");
  return cls;
}

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIView(CGRect::make(0, 0, 20, 20), staticClass()), style_(style) {}
objc::Class* UIActivityIndicatorView::staticClass() {
  static objc::Class* cls = classNamed("UIActivityIndicatorView");
  return cls;
}

UIControl::UIControl(CGRect frame, objc::Class* cls) : UIView(frame, cls ? cls : staticClass()) {}
objc::Class* UIControl::staticClass() {
  static objc::Class* cls = classNamed("UIControl");
  return cls;
}

// A pair already registered gains the new bits instead of a second entry; adding (t, "tap:",
// TouchDown) and then (t, "tap:", TouchUpInside) leaves one entry with mask 0x41.
void UIControl::addTarget(const objc::id& target, std::string action, uint64_t events) {
  for (auto& existing : targets_) {
    if (existing.target.get() == target && existing.action == action) {
      existing.events |= events;
      return;
    }
  }
  targets_.push_back(Target{target, std::move(action), events});
}

// A null target or an empty action matches every entry. Matching entries lose the given bits, and
// an entry left with no bits is erased, so removeTarget(nullptr, "", ~0) clears all.
void UIControl::removeTarget(const objc::id& target, const std::string& action, uint64_t events) {
  for (auto& existing : targets_) {
    if ((!target || existing.target.get() == target) &&
        (action.empty() || existing.action == action)) {
      existing.events &= ~events;
    }
  }
  std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

void UIControl::sendActionsForControlEvents(uint64_t events) {
  // Each matching entry in the copy still gets this round of actions, even if an earlier action
  // removed it.
  auto targets = targets_;  // an action may change the targets
  auto sender = objc::box(self());
  for (const auto& entry : targets) {
    if (!(entry.events & events)) continue;
    // Entries whose target has been freed are skipped but stay registered.
    if (auto target = entry.target.get()) objc::send(target, entry.action, {sender});
  }
}

std::vector<std::string> UIControl::actionsForEvents(uint64_t events) const {
  std::vector<std::string> actions;
  for (const auto& entry : targets_) {
    if (entry.events & events) actions.push_back(entry.action);
  }
  return actions;
}

UIButton::UIButton(UIButtonType type, objc::Class* cls)
    : UIControl(CGRect::make(0, 0, 44, 44), cls ? cls : staticClass()), type_(type) {}
objc::Class* UIButton::staticClass() {
  static objc::Class* cls = classNamed("UIButton");
  return cls;
}

std::string UIButton::label() const {
  if (!title_.empty()) return title_;
  if (!imageName_.empty()) return imageName_;
  return accessibilityLabel();
}

// Two separate dispatches, so an action on touch-down can change which targets get
// touch-up-inside.
bool UIButton::tap() {
  if (!isEnabled()) return false;
  sendActionsForControlEvents(UIControlEventTouchDown);
  sendActionsForControlEvents(UIControlEventTouchUpInside);
  return true;
}

UISwitch::UISwitch(objc::Class* cls)
    : UIControl(CGRect::make(0, 0, 51, 31), cls ? cls : staticClass()) {}
objc::Class* UISwitch::staticClass() {
  static objc::Class* cls = classNamed("UISwitch");
  return cls;
}

// Sets the value without sending value-changed; the animated flag is ignored.
void UISwitch::setOn(bool on, bool) { on_ = on; }

bool UISwitch::toggle(bool on) {
  if (!isEnabled()) return false;
  // Flipping to the current value returns true but sends no event.
  if (on_ != on) {
    on_ = on;
    sendActionsForControlEvents(UIControlEventValueChanged);
  }
  return true;
}

namespace {
// Weak, so a freed field stops counting as focused without being cleared.
objc::Weak<UITextField>& focusedField() {
  static objc::Weak<UITextField> field;  // main thread only
  return field;
}

// answer is the result when there is no delegate or it does not implement the selector; otherwise
// the delegate's boolean decides.
bool askDelegate(const objc::id& delegate, const char* selector, const objc::id& field,
                 bool answer) {
  if (!delegate || !delegate->respondsToSelector(selector)) return answer;
  return objc::sendBool(delegate, selector, {objc::box(field)});
}
}  // namespace

UITextField::UITextField(CGRect frame, objc::Class* cls)
    : UIControl(frame, cls ? cls : staticClass()) {}
objc::Class* UITextField::staticClass() {
  static objc::Class* cls = classNamed("UITextField");
  return cls;
}

std::shared_ptr<UITextField> UITextField::focused() { return focusedField().get(); }

bool UITextField::isFirstResponder() const { return focusedField().get().get() == this; }

bool UITextField::becomeFirstResponder() {
  return objc::sendBool(self(), sel::becomeFirstResponder);
}
bool UITextField::resignFirstResponder() {
  return objc::sendBool(self(), sel::resignFirstResponder);
}

// The delegate may refuse first, then the currently focused field must resign. If that field's
// delegate refuses, this fails and the other field keeps focus. Only then is the slot moved,
// didBegin sent and editing-did-begin fired.
bool UITextField::beginEditingNow() {
  if (isFirstResponder()) return true;
  auto me = self();
  if (!askDelegate(delegate(), "textFieldShouldBeginEditing:", me, true)) return false;
  if (auto other = focused()) {
    if (!other->resignFirstResponder()) return false;
  }
  focusedField() = std::static_pointer_cast<UITextField>(me);
  if (auto d = delegate(); d && d->respondsToSelector(sel::textFieldDidBeginEditing)) {
    objc::send(d, sel::textFieldDidBeginEditing, {objc::box(me)});
  }
  sendActionsForControlEvents(UIControlEventEditingDidBegin);
  return true;
}

bool UITextField::endEditingNow() {
  if (!isFirstResponder()) return true;
  auto me = self();
  if (!askDelegate(delegate(), "textFieldShouldEndEditing:", me, true)) return false;
  // Cleared before didEnd is sent, so the delegate already sees the field as not first responder.
  focusedField() = {};
  if (auto d = delegate(); d && d->respondsToSelector(sel::textFieldDidEndEditing)) {
    objc::send(d, sel::textFieldDidEndEditing, {objc::box(me)});
  }
  sendActionsForControlEvents(UIControlEventEditingDidEnd);
  return true;
}

void UITextField::typeText(std::string text) {
  // Its result is ignored: the text is replaced and editing-changed is sent even when editing was
  // refused.
  becomeFirstResponder();
  text_ = std::move(text);
  sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::pressReturn() {
  auto me = self();
  // The delegate's answer is dropped; end-on-exit is sent either way and editing does not end
  // here.
  askDelegate(delegate(), "textFieldShouldReturn:", me, true);
  sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
}

void defineControlMethods() {
  using objc::defineMethod;
  using Self = std::shared_ptr<UITextField>;
  objc::Class* field = objc::objc_getClass("UITextField");
  // The typed wrappers above send these same messages, so they only reach beginEditingNow and
  // endEditingNow through these registrations.
  defineMethod(field, sel::becomeFirstResponder,
               [](const Self& me) { return me->beginEditingNow(); });
  defineMethod(field, sel::resignFirstResponder,
               [](const Self& me) { return me->endEditingNow(); });
  defineMethod(field, sel::isFirstResponder, [](const Self& me) { return me->isFirstResponder(); });
  defineMethod(field, "text", [](const Self& me) { return me->text(); });
}

}  // namespace uikit
