// Alerts and action sheets: the alert controller with actions and handler blocks, and the
// older alert views and action sheets that report the button index to a delegate.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIViewController.h"

namespace uikit {

enum class UIAlertControllerStyle { ActionSheet = 0, Alert = 1 };
enum class UIAlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

class UIAlertAction : public objc::Object {
 public:
  static objc::Class* staticClass();
  using Handler = std::function<void(const std::shared_ptr<UIAlertAction>&)>;
  UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler);
  static std::shared_ptr<UIAlertAction> make(std::string title, UIAlertActionStyle style,
                                             Handler handler = {}) {
    return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
  }

  const std::string& title() const { return title_; }
  UIAlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  const Handler& handler() const { return handler_; }

 private:
  std::string title_;
  UIAlertActionStyle style_;
  Handler handler_;
  bool enabled_ = true;
};

class UIAlertController : public UIViewController {
 public:
  static objc::Class* staticClass();
  UIAlertController(std::string title, std::string message, UIAlertControllerStyle style,
                    objc::Class* cls = nullptr);
  static std::shared_ptr<UIAlertController> make(std::string title, std::string message,
                                                 UIAlertControllerStyle style) {
    return std::make_shared<UIAlertController>(std::move(title), std::move(message), style);
  }

  const std::string& alertTitle() const { return alertTitle_; }
  void setAlertTitle(std::string title) { alertTitle_ = std::move(title); }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  UIAlertControllerStyle preferredStyle() const { return style_; }
  const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
  // Only one cancel action is allowed, as on the phone; a second is refused with a log line.
  void addAction(const std::shared_ptr<UIAlertAction>& action);
  const std::vector<std::shared_ptr<UITextField>>& textFields() const { return textFields_; }
  void addTextField(const std::function<void(const std::shared_ptr<UITextField>&)>& configure);

  // A person taps the action: the alert is dismissed, then the handler runs. False when the
  // action is not this alert's or is disabled.
  bool tapAction(const std::shared_ptr<UIAlertAction>& action);

  // The alert for the screen listing: its title, message, actions (which can be tapped) and
  // text fields.
  virtual void describeAlert(ScreenDescription& screen);
  // Draws it over the dimmed screen: an alert in the middle (two actions side by side), or a
  // sheet at the bottom with Cancel bold in a box of its own; destructive actions red.
  virtual void drawAlert(UIGraphicsContext& context, CGRect screen);

 protected:
  // Its view draws and describes the alert.
  std::shared_ptr<UIView> makeDefaultView() override;

 private:
  std::string alertTitle_;
  std::string message_;
  UIAlertControllerStyle style_;
  std::vector<std::shared_ptr<UIAlertAction>> actions_;
  std::vector<std::shared_ptr<UITextField>> textFields_;
};

// The common part of the older alert view and action sheet: a list of button titles addressed
// by index, a delegate told which index was clicked, and a tag.
class LegacyAlert : public UIView {
 public:
  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  objc::id delegate() const { return delegate_.get(); }
  void setDelegate(const objc::id& delegate) { delegate_ = delegate; }
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
  std::string buttonTitleAtIndex(int64_t index) const;
  // Appends a button and answers its index.
  int64_t addButtonWithTitle(std::string title);
  int64_t cancelButtonIndex() const { return cancelIndex_; }
  bool isVisible() const { return visible_; }

  // Puts it on screen, over everything (the platform's "show" and "showInView:").
  void show();
  // A person taps the button: the delegate hears "...:clickedButtonAtIndex:", the alert goes
  // away, then "...:didDismissWithButtonIndex:". False for an index out of range.
  bool tapButton(int64_t index);
  // Removes it without a click ("dismissWithClickedButtonIndex:animated:" tells the delegate).
  void dismissWithClickedButtonIndex(int64_t index, bool animated);
  // Removes it silently.
  void close();

  // What is up now, the most recent last.
  static std::vector<std::shared_ptr<LegacyAlert>> visibleAlerts();

  // It is drawn over the whole screen, wherever its frame is; an action sheet draws its cancel
  // button last, set apart, as the phone does.
  void drawRect(UIGraphicsContext& context, CGRect rect) override;
  void describe(ScreenDescription& screen) override;

 protected:
  LegacyAlert(objc::Class* cls, std::string title, std::string message, const objc::id& delegate,
              const char* delegatePrefix);
  std::vector<std::string> buttons_;
  int64_t cancelIndex_ = -1;

 private:
  void sendToDelegate(const char* what, int64_t index);
  std::string title_;
  std::string message_;
  objc::Weak<> delegate_;
  const char* delegatePrefix_;
  bool visible_ = false;
};

class UIAlertView : public LegacyAlert {
 public:
  static objc::Class* staticClass();
  // The cancel button, when given, has index 0; the other buttons follow in order.
  UIAlertView(std::string title, std::string message, const objc::id& delegate,
              const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtons,
              objc::Class* cls = nullptr);
};

class UIActionSheet : public LegacyAlert {
 public:
  static objc::Class* staticClass();
  // Buttons given here are laid out destructive first, then the others, then cancel last;
  // buttons added later are appended after them.
  UIActionSheet(std::string title, const objc::id& delegate, const std::string& cancelButtonTitle,
                const std::string& destructiveButtonTitle,
                const std::vector<std::string>& otherButtons, objc::Class* cls = nullptr);
  int64_t destructiveButtonIndex() const { return destructiveIndex_; }
  void drawRect(UIGraphicsContext& context, CGRect rect) override;

 private:
  int64_t destructiveIndex_ = -1;
};

}  // namespace uikit
