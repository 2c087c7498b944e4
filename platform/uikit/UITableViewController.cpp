#include "platform/uikit/UITableViewController.h"

#include "platform/uikit/Methods.h"

namespace uikit {

using detail::classNamed;

UITableViewController::UITableViewController(UITableViewStyle style, objc::Class* cls)
    : UIViewController(cls ? cls : staticClass()), style_(style) {}

objc::Class* UITableViewController::staticClass() {
  static objc::Class* cls = classNamed("UITableViewController");
  return cls;
}

std::shared_ptr<UITableView> UITableViewController::tableView() {
  return std::dynamic_pointer_cast<UITableView>(view());
}

std::shared_ptr<UIView> UITableViewController::makeDefaultView() {
  auto table = std::make_shared<UITableView>(mainScreenBounds(), style_);
  table->setDataSource(self());
  table->setDelegate(self());
  return table;
}

void UITableViewController::applyEditing(bool editing, bool animated) {
  UIViewController::applyEditing(editing, animated);
  if (auto table = tableView()) table->setEditing(editing, animated);
}

void defineTableMethods() {
  objc::Class* cls = objc::objc_getClass("UITableViewController");
  cls->define("numberOfSectionsInTableView:",
              [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(1); });
  cls->define("tableView:numberOfRowsInSection:",
              [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(0); });
  cls->define("tableView", [](const objc::id& self, std::string_view, const objc::Args&) {
    auto me = detail::selfAs<UITableViewController>(self);
    return me ? objc::box(me->tableView()) : ns::Value();
  });
}

}  // namespace uikit
