// Bar button items and the navigation item a view controller shows in a navigation bar.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/UIColorPattern.h"

namespace uikit {

class UIView;
class UIGraphicsContext;

enum class UIBarButtonSystemItem {
  Done,
  Cancel,
  Edit,
  Save,
  Add,
  FlexibleSpace,
  FixedSpace,
  Compose,
  Reply,
  Action,
  Organize,
  Bookmarks,
  Search,
  Refresh,
  Stop,
  Camera,
  Trash,
  Play,
  Pause,
  Rewind,
  FastForward,
  Undo,
  Redo,
  Back = 101,  // the private back-arrow item
};
// The item's name as the platform spells it ("Done", "FlexibleSpace", ...).
std::string systemItemName(UIBarButtonSystemItem item);

enum class UIBarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };

class UIBarButtonItem : public objc::Object {
 public:
  static objc::Class* staticClass();
  explicit UIBarButtonItem(objc::Class* cls = nullptr);

  static std::shared_ptr<UIBarButtonItem> withTitle(std::string title, UIBarButtonItemStyle style,
                                                    const objc::id& target, std::string action);
  // imageName labels the item for a person who cannot see the picture (and for the driver).
  static std::shared_ptr<UIBarButtonItem> withImage(std::shared_ptr<const graphics::UIImage> image,
                                                    std::string imageName,
                                                    UIBarButtonItemStyle style,
                                                    const objc::id& target, std::string action);
  static std::shared_ptr<UIBarButtonItem> withSystemItem(UIBarButtonSystemItem item,
                                                         const objc::id& target,
                                                         std::string action);
  static std::shared_ptr<UIBarButtonItem> withCustomView(std::shared_ptr<UIView> view);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::shared_ptr<const graphics::UIImage>& image() const { return image_; }
  const std::string& imageName() const { return imageName_; }
  std::optional<UIBarButtonSystemItem> systemItem() const { return systemItem_; }
  UIBarButtonItemStyle style() const { return style_; }
  void setStyle(UIBarButtonItemStyle style) { style_ = style; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  int64_t tag() const { return tag_; }
  void setTag(int64_t tag) { tag_ = tag; }
  const std::shared_ptr<UIView>& customView() const { return customView_; }
  const std::optional<Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color) { tintColor_ = std::move(color); }

  objc::id target() const { return target_.get(); }
  const std::string& action() const { return action_; }
  void setTarget(const objc::id& target) { target_ = target; }
  void setAction(std::string action) { action_ = std::move(action); }

  // The text a person reads on the item: its title, or the platform's text of a system item
  // that shows one; empty for pictures.
  std::string displayTitle() const;
  // What the driver calls it: the title, else the picture's name, else the system item's name.
  std::string label() const;
  bool isSpace() const;

  // Its width in a bar: a flexible space takes none of its own (the bar shares out what is
  // left), a fixed space its width, a title what the text needs.
  double drawnWidth(UIGraphicsContext& context) const;
  // Draws it in the box: its picture, its custom view, a system item's glyph, or its title in
  // the tint (the item's own when set); grey when disabled, bold in the Done style.
  void draw(UIGraphicsContext& context, graphics::CGRect box, const Color& tint) const;

  // A tap: sends the action to the target with the item as sender. False when the item is
  // disabled or has no action.
  bool tap();

 private:
  std::string title_;
  std::shared_ptr<const graphics::UIImage> image_;
  std::string imageName_;
  std::optional<UIBarButtonSystemItem> systemItem_;
  UIBarButtonItemStyle style_ = UIBarButtonItemStyle::Plain;
  bool enabled_ = true;
  int64_t tag_ = 0;
  std::shared_ptr<UIView> customView_;
  std::optional<Color> tintColor_;
  objc::Weak<> target_;
  std::string action_;
};

using BarItems = std::vector<std::shared_ptr<UIBarButtonItem>>;

class UINavigationItem : public objc::Object {
 public:
  static objc::Class* staticClass();
  UINavigationItem();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::shared_ptr<UIView>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<UIView> view) { titleView_ = std::move(view); }

  const BarItems& leftBarButtonItems() const { return left_; }
  const BarItems& rightBarButtonItems() const { return right_; }
  void setLeftBarButtonItems(BarItems items) { left_ = std::move(items); }
  void setRightBarButtonItems(BarItems items) { right_ = std::move(items); }
  std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
  std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
  void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
  void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item);

  // The item shown as the back button of the next screen; none: the title is used.
  const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { back_ = std::move(item); }
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides) { hidesBackButton_ = hides; }

 private:
  std::string title_;
  std::shared_ptr<UIView> titleView_;
  BarItems left_;
  BarItems right_;
  std::shared_ptr<UIBarButtonItem> back_;
  bool hidesBackButton_ = false;
};

}  // namespace uikit
