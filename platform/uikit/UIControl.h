// Controls: targets and actions per event, buttons, switches and text fields.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UILabel.h"

namespace uikit {

enum UIControlEvents : uint64_t {
  UIControlEventTouchDown = 1 << 0,
  UIControlEventTouchUpInside = 1 << 6,
  UIControlEventValueChanged = 1 << 12,
  UIControlEventEditingDidBegin = 1 << 16,
  UIControlEventEditingChanged = 1 << 17,
  UIControlEventEditingDidEnd = 1 << 18,
  UIControlEventEditingDidEndOnExit = 1 << 19,
};

class UIControl : public UIView {
 public:
  static objc::Class* staticClass();
  explicit UIControl(CGRect frame = {}, objc::Class* cls = nullptr);

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { selected_ = selected; }

  // The target is held weakly, as on the phone.
  void addTarget(const objc::id& target, std::string action, uint64_t events);
  void removeTarget(const objc::id& target, const std::string& action, uint64_t events);
  // Sends each matching action to its target with this control as sender, in the order added.
  void sendActionsForControlEvents(uint64_t events);
  // The actions registered for any of the events (for inspection).
  std::vector<std::string> actionsForEvents(uint64_t events) const;

 private:
  struct Target {
    objc::Weak<> target;
    std::string action;
    uint64_t events;
  };
  bool enabled_ = true;
  bool selected_ = false;
  std::vector<Target> targets_;
};

enum class UIButtonType {
  Custom = 0,
  System = 1,
  DetailDisclosure = 2,
  InfoLight = 3,
  InfoDark = 4,
  ContactAdd = 5
};

class UIButton : public UIControl {
 public:
  static objc::Class* staticClass();
  explicit UIButton(UIButtonType type = UIButtonType::System, objc::Class* cls = nullptr);

  UIButtonType buttonType() const { return type_; }
  // Normal-state title and picture (other states look the same here).
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::shared_ptr<const graphics::UIImage>& image() const { return image_; }
  void setImage(std::shared_ptr<const graphics::UIImage> image, std::string name = "") {
    image_ = std::move(image);
    imageName_ = std::move(name);
  }
  const std::string& imageName() const { return imageName_; }
  const std::optional<Color>& titleColor() const { return titleColor_; }
  void setTitleColor(std::optional<Color> color) { titleColor_ = std::move(color); }

  // The title, else the picture's name, else the accessibility label.
  std::string label() const;
  // A person's tap: touch-down then touch-up-inside. False when disabled.
  bool tap();

  // Its picture, else its title in the tint (grey when disabled); a back button shows the
  // chevron before its title.
  void drawRect(UIGraphicsContext& context, CGRect rect) override;
  void describe(ScreenDescription& screen) override;

 private:
  UIButtonType type_;
  std::string title_;
  std::shared_ptr<const graphics::UIImage> image_;
  std::string imageName_;
  std::optional<Color> titleColor_;
};

class UISwitch : public UIControl {
 public:
  static objc::Class* staticClass();
  explicit UISwitch(objc::Class* cls = nullptr);

  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  const std::optional<Color>& onTintColor() const { return onTintColor_; }
  void setOnTintColor(std::optional<Color> color) { onTintColor_ = std::move(color); }
  // A person flips it: the value changes and value-changed is sent. False when disabled.
  bool toggle(bool on);

  void drawRect(UIGraphicsContext& context, CGRect rect) override;

 private:
  bool on_ = false;
  std::optional<Color> onTintColor_;
};

enum class UIReturnKeyType { Default = 0, Go = 1, Done = 9 };
enum class UITextFieldViewMode { Never = 0, WhileEditing = 1, UnlessEditing = 2, Always = 3 };

// A one-line text editor. The delegate (held weakly) is asked "textFieldShouldBeginEditing:",
// "textFieldDidBeginEditing:", "textFieldShouldEndEditing:", "textFieldDidEndEditing:" and
// "textFieldShouldReturn:" when it responds to them.
class UITextField : public UIControl {
 public:
  static objc::Class* staticClass();
  explicit UITextField(CGRect frame = {}, objc::Class* cls = nullptr);
  // The field being edited in this process, if any.
  static std::shared_ptr<UITextField> focused();

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  objc::id delegate() const { return delegate_.get(); }
  void setDelegate(const objc::id& delegate) { delegate_ = delegate; }
  UIReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(UIReturnKeyType type) { returnKeyType_ = type; }
  UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(UITextFieldViewMode mode) { clearButtonMode_ = mode; }
  bool autocorrection() const { return autocorrection_; }
  void setAutocorrection(bool on) { autocorrection_ = on; }
  const std::optional<Color>& textColor() const { return textColor_; }
  void setTextColor(std::optional<Color> color) { textColor_ = std::move(color); }
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }

  bool isFirstResponder() const;
  // Typed wrappers over the runtime messages of the same names.
  bool becomeFirstResponder();
  bool resignFirstResponder();

  // A person replaces the text: editing begins if needed, then the text changes and
  // editing-changed is sent.
  void typeText(std::string text);
  // The return key: asks "textFieldShouldReturn:" and sends editing-did-end-on-exit.
  void pressReturn();

  // Typed text in its colour (black unless set), else the placeholder in grey; a line under it
  // while it is being edited.
  void drawRect(UIGraphicsContext& context, CGRect rect) override;
  void describe(ScreenDescription& screen) override;

 protected:
  friend void defineControlMethods();

 private:
  bool beginEditingNow();
  bool endEditingNow();
  std::string text_;
  std::string placeholder_;
  objc::Weak<> delegate_;
  UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
  UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
  bool autocorrection_ = true;
  std::optional<Color> textColor_;
  NSTextAlignment alignment_ = NSTextAlignment::Left;
};

}  // namespace uikit
