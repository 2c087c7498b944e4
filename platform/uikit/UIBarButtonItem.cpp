/*
 * Implements bar button items and the navigation item that holds them. An item comes from one of
 * four factories: title, image, system item or custom view. displayTitle and label derive text
 * from whichever of these is set, and tap sends the item's action to its weakly held target.
 * UINavigationItem keeps left and right lists, and the first entry of each is the singular item.
 * defineBarItemMethods registers runtime setters that accept a single item, a list or nothing.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/uikit/Methods.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UIView.h"

namespace uikit {

using detail::classNamed;

std::string systemItemName(UIBarButtonSystemItem item) {
  // Indexed by the enum's underlying value.
  static const char* const kNames[] = {
      "Done",       "Cancel",  "Edit",        "Save",   "Add",      "FlexibleSpace",
      "FixedSpace", "Compose", "Reply",       "Action", "Organize", "Bookmarks",
      "Search",     "Refresh", "Stop",        "Camera", "Trash",    "Play",
      "Pause",      "Rewind",  "FastForward", "Undo",   "Redo"};
  // Back is handled apart from the table.
  if (item == UIBarButtonSystemItem::Back) return "Back";
  const auto index = static_cast<size_t>(item);
  // A value past the end of the table gives an empty name.
  return index < std::size(kNames) ? kNames[index] : std::string();
}

// A null class selects UIBarButtonItem.
UIBarButtonItem::UIBarButtonItem(objc::Class* cls) : objc::Object(cls ? cls : staticClass()) {}

objc::Class* UIBarButtonItem::staticClass() {
  static objc::Class* cls = classNamed("UIBarButtonItem");
  return cls;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withTitle(std::string title,
                                                            UIBarButtonItemStyle style,
                                                            const objc::id& target,
                                                            std::string action) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->title_ = std::move(title);
  item->style_ = style;
  item->target_ = target;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withImage(
    std::shared_ptr<const graphics::UIImage> image, std::string imageName,
    UIBarButtonItemStyle style, const objc::id& target, std::string action) {
  // Image items get an empty title, so label falls back to imageName.
  auto item = withTitle("", style, target, std::move(action));
  item->image_ = std::move(image);
  item->imageName_ = std::move(imageName);
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withSystemItem(UIBarButtonSystemItem system,
                                                                 const objc::id& target,
                                                                 std::string action) {
  // Built on withTitle with an empty title; only Done changes the style.
  auto item = withTitle("", UIBarButtonItemStyle::Plain, target, std::move(action));
  item->systemItem_ = system;
  if (system == UIBarButtonSystemItem::Done) item->style_ = UIBarButtonItemStyle::Done;
  return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::withCustomView(std::shared_ptr<UIView> view) {
  auto item = std::make_shared<UIBarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::string UIBarButtonItem::displayTitle() const {
  // An explicit title wins; with no title and no system item, the result is the empty title.
  if (!title_.empty() || !systemItem_) return title_;
  // Only text-style system items get a visible title: Save gives "Save", while Add or Camera give
  // "".
  switch (*systemItem_) {
    case UIBarButtonSystemItem::Done:
    case UIBarButtonSystemItem::Cancel:
    case UIBarButtonSystemItem::Edit:
    case UIBarButtonSystemItem::Save:
    case UIBarButtonSystemItem::Undo:
    case UIBarButtonSystemItem::Redo:
      return systemItemName(*systemItem_);
    default:
      return "";
  }
}

// Unlike displayTitle, every system item yields its name (Camera gives "Camera"). The order is
// title, image name, system name, then the custom view's accessibility label.
std::string UIBarButtonItem::label() const {
  if (!title_.empty()) return title_;
  if (!imageName_.empty()) return imageName_;
  if (systemItem_) return systemItemName(*systemItem_);
  if (customView_) return customView_->accessibilityLabel();
  return "";
}

bool UIBarButtonItem::isSpace() const {
  // Comparing the optional to a value is false when no system item is set.
  return systemItem_ == UIBarButtonSystemItem::FlexibleSpace ||
         systemItem_ == UIBarButtonSystemItem::FixedSpace;
}

bool UIBarButtonItem::tap() {
  // Returns false for a disabled item, an item without an action, or an item whose target is gone.
  if (!enabled_ || action_.empty()) return false;
  auto target = target_.get();
  if (!target) return false;
  // The message carries the item itself as its only argument.
  objc::send(target, action_, {objc::box(self())});
  return true;
}

UINavigationItem::UINavigationItem() : objc::Object(staticClass()) {}

objc::Class* UINavigationItem::staticClass() {
  static objc::Class* cls = classNamed("UINavigationItem");
  return cls;
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
  // The singular item is the first of the list, or null when the list is empty.
  return left_.empty() ? nullptr : left_.front();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
  return right_.empty() ? nullptr : right_.front();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
  // Passing null leaves that side empty.
  left_.clear();
  if (item) left_.push_back(std::move(item));
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
  right_.clear();
  if (item) right_.push_back(std::move(item));
}

namespace {

// An array keeps only its bar button item elements, and a single item becomes a one-element list.
// Anything else, including nil, gives an empty list, which clears that side.
BarItems itemsIn(const ns::Value& value) {
  BarItems items;
  if (const auto* array = value.array()) {
    for (const auto& element : *array) {
      if (auto item = objc::as<UIBarButtonItem>(element)) items.push_back(item);
    }
  } else if (auto item = objc::as<UIBarButtonItem>(value)) {
    items.push_back(item);
  }
  return items;
}

}  // namespace

void defineBarItemMethods() {
  using objc::defineMethod;
  using Self = std::shared_ptr<UINavigationItem>;
  objc::Class* item = objc::objc_getClass("UINavigationItem");
  using Setter = void (UINavigationItem::*)(BarItems);
  // Each setter takes one item, none or a list.
  for (auto [selector, setter] :
       {std::pair<const char*, Setter>{"setLeftBarButtonItems:",
                                       &UINavigationItem::setLeftBarButtonItems},
        {"setRightBarButtonItems:", &UINavigationItem::setRightBarButtonItems},
        {"setLeftBarButtonItem:", &UINavigationItem::setLeftBarButtonItems},
        {"setRightBarButtonItem:", &UINavigationItem::setRightBarButtonItems}}) {
    // The singular selectors also map to the list setters, so "setLeftBarButtonItem:" given a list
    // sets all of it.
    defineMethod(item, selector, [setter](const Self& me, const ns::Value& items) {
      ((*me).*setter)(itemsIn(items));
    });
    // Appending gives selectors such as "setLeftBarButtonItems:animated:"; the animated flag is
    // ignored.
    defineMethod(item, std::string(selector) + "animated:",
                 [setter](const Self& me, const ns::Value& items, bool /*animated*/) {
                   ((*me).*setter)(itemsIn(items));
                 });
  }
  defineMethod(item, "leftBarButtonItems", [](const Self& me) { return me->leftBarButtonItems(); });
  defineMethod(item, "rightBarButtonItems",
               [](const Self& me) { return me->rightBarButtonItems(); });
  defineMethod(item, "leftBarButtonItem", [](const Self& me) { return me->leftBarButtonItem(); });
  defineMethod(item, "rightBarButtonItem", [](const Self& me) { return me->rightBarButtonItem(); });
  defineMethod(item, "title", [](const Self& me) { return me->title(); });
  defineMethod(item, sel::setTitle,
               [](const Self& me, const std::string& title) { me->setTitle(title); });

  using Button = std::shared_ptr<UIBarButtonItem>;
  // The button methods cover only the enabled state, title and tag.
  objc::Class* button = objc::objc_getClass("UIBarButtonItem");
  defineMethod(button, "isEnabled", [](const Button& me) { return me->isEnabled(); });
  defineMethod(button,
               "setEnabled:", [](const Button& me, bool enabled) { me->setEnabled(enabled); });
  defineMethod(button, "title", [](const Button& me) { return me->title(); });
  defineMethod(button, "tag", [](const Button& me) { return me->tag(); });
}

}  // namespace uikit
