// Views that show something: labels, pictures and the activity indicator.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIView.h"

namespace uikit {

using graphics::NSTextAlignment;

// The setters only store the value; nothing here redraws the view or resizes it to fit the new
// text.
class UILabel : public UIView {
 public:
  static objc::Class* staticClass();
  explicit UILabel(CGRect frame = {}, objc::Class* cls = nullptr);

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  // An empty optional means no font has been set on the label.
  const std::optional<graphics::UIFont>& font() const { return font_; }
  void setFont(graphics::UIFont font) { font_ = std::move(font); }
  const std::optional<Color>& textColor() const { return textColor_; }
  void setTextColor(std::optional<Color> color) { textColor_ = std::move(color); }
  NSTextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
  // Defaults to one line; the setter stores any value as given, with no range check.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines) { numberOfLines_ = lines; }

  void drawRect(UIGraphicsContext& context, CGRect rect) override;

 private:
  std::string text_;
  std::optional<graphics::UIFont> font_;
  std::optional<Color> textColor_;
  NSTextAlignment alignment_ = NSTextAlignment::Left;
  int numberOfLines_ = 1;
};

// Holds a shared picture and a name that travels with it.
class UIImageView : public UIView {
 public:
  static objc::Class* staticClass();
  explicit UIImageView(CGRect frame = {}, objc::Class* cls = nullptr);

  const std::shared_ptr<const graphics::UIImage>& image() const { return image_; }
  // name: the picture's name, which labels it for the driver.
  void setImage(std::shared_ptr<const graphics::UIImage> image, std::string name = "") {
    image_ = std::move(image);
    imageName_ = std::move(name);
  }
  // Replaced on every setImage call, so setting a picture without a name leaves this empty.
  const std::string& imageName() const { return imageName_; }

  void drawRect(UIGraphicsContext& context, CGRect rect) override;

 private:
  // A pointer to const: the view shares the picture with others and never changes it.
  std::shared_ptr<const graphics::UIImage> image_;
  std::string imageName_;
};

// The enumerators carry explicit values; the view stores the style exactly as passed.
enum class UIActivityIndicatorViewStyle { WhiteLarge = 0, White = 1, Gray = 2, Medium = 100 };

class UIActivityIndicatorView : public UIView {
 public:
  static objc::Class* staticClass();
  explicit UIActivityIndicatorView(
      UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyle::Gray);

  // Set only by the constructor, as there is no setter.
  UIActivityIndicatorViewStyle style() const { return style_; }
  bool isAnimating() const { return animating_; }
  // Starting and stopping only flip the flag; no timer or redraw is set up here.
  void startAnimating() { animating_ = true; }
  void stopAnimating() { animating_ = false; }

  void drawRect(UIGraphicsContext& context, CGRect rect) override;

 private:
  UIActivityIndicatorViewStyle style_;
  bool animating_ = false;
};

}  // namespace uikit
