// Responders and views: a tree of rectangles with tags, alpha, hidden state and colours.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/UIColorPattern.h"

namespace uikit {

class UIGraphicsContext;
struct ScreenDescription;

using graphics::CGPoint;
using graphics::CGRect;
using graphics::CGSize;

class UIResponder : public objc::Object {
 public:
  explicit UIResponder(objc::Class* cls = nullptr);
  static objc::Class* staticClass();
};

class UIView : public UIResponder {
 public:
  explicit UIView(CGRect frame = {}, objc::Class* cls = nullptr);
  static objc::Class* staticClass();

  CGRect frame() const { return frame_; }
  void setFrame(CGRect frame);
  CGRect bounds() const { return CGRect{{0, 0}, frame_.size}; }

  int64_t tag() const { return tag_; }
  void setTag(int64_t tag) { tag_ = tag; }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha) { alpha_ = alpha; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool userInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = std::move(color); }
  const std::optional<Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color) { tintColor_ = std::move(color); }
  // What a person hears for this view; the driver labels untitled controls with it.
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

  // Subviews in drawing order, back to front. Adding a view that has another superview moves it.
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  std::shared_ptr<UIView> superview() const { return superview_.get(); }
  void addSubview(const std::shared_ptr<UIView>& view);
  void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, size_t index);
  void removeFromSuperview();
  bool isDescendantOfView(const UIView* view) const;
  // This view when its tag matches, else the first match of a depth-first search of the
  // subviews; none when nothing has the tag.
  std::shared_ptr<UIView> viewWithTag(int64_t tag);

  // Visible to a person: neither it nor an ancestor is hidden or fully transparent.
  bool isVisibleOnScreen() const;

  // Sends "layoutSubviews" (overridable), then lays out the subviews in turn.
  void layoutIfNeeded();
  // Ends editing of the first responder among this view and its subviews.
  bool endEditing(bool force);

  // The view's paint method ("drawRect:"): draws its own content into rect, its frame in the
  // context's coordinates. UIView fills its background colour; each kind of view adds its own.
  virtual void drawRect(UIGraphicsContext& context, CGRect rect);
  // Draws the view and then its subviews back to front, unless it is hidden or transparent;
  // origin is where the superview's top-left corner is in the context. A view that is partly
  // transparent is drawn at its alpha.
  virtual void drawHierarchy(UIGraphicsContext& context, CGPoint origin);

  // What a person can read and touch in this view, for the screen listing: a view adds its own
  // part (a button, a text field, the rows of a table). UIView adds nothing.
  virtual void describe(ScreenDescription& screen);
  // Describes the view and then its subviews, unless hidden or transparent; a view that
  // describes its whole content (a table) does not pass it on.
  virtual void describeHierarchy(ScreenDescription& screen);

 protected:
  // UIView's own layout: nothing. Subclasses place their parts here.
  virtual void layoutOwnParts() {}
  friend void defineViewMethods();

 private:
  CGRect frame_;
  int64_t tag_ = 0;
  double alpha_ = 1.0;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  std::optional<Color> backgroundColor_;
  std::optional<Color> tintColor_;
  std::string accessibilityLabel_;
  std::vector<std::shared_ptr<UIView>> subviews_;
  objc::Weak<UIView> superview_;
};

// Registers UIResponder's and UIView's runtime methods (part of registerClasses()).
void defineViewMethods();

}  // namespace uikit
