/*
 * Builds a view controller whose view, made on first use, is a table that uses the controller as
 * its data source and delegate. It also passes editing changes through to that table. The runtime
 * defaults registered in defineTableMethods answer one section with no rows. A subclass registered
 * over this class, which overrides those selectors, supplies the real content.
 */
#include "platform/uikit/UITableViewController.h"

#include "platform/uikit/Methods.h"
#include "platform/uikit/Selectors.h"

namespace uikit {

using detail::classNamed;

// A null cls means this class. style_ is only read when the view is first built.
UITableViewController::UITableViewController(UITableViewStyle style, objc::Class* cls)
    : UIViewController(cls ? cls : staticClass()), style_(style) {}

objc::Class* UITableViewController::staticClass() {
  static objc::Class* cls = classNamed("UITableViewController");
  return cls;
}

std::shared_ptr<UITableView> UITableViewController::tableView() {
  // view() builds the view on first use. The cast gives null if a loadView override installed
  // something other than a UITableView.
  return std::dynamic_pointer_cast<UITableView>(view());
}

std::shared_ptr<UIView> UITableViewController::makeDefaultView() {
  auto table = std::make_shared<UITableView>(mainScreenBounds(), style_);
  // The table gets the controller's runtime self, so its questions are answered by whatever class
  // the controller was made with.
  table->setDataSource(self());
  table->setDelegate(self());
  return table;
}

void UITableViewController::applyEditing(bool editing, bool animated) {
  UIViewController::applyEditing(editing, animated);
  // tableView() loads the view if needed, so editing switched on before the view exists still
  // builds the table and puts it in editing.
  if (auto table = tableView()) table->setEditing(editing, animated);
}

void defineTableMethods() {
  using objc::defineMethod;
  objc::Class* cls = objc::objc_getClass("UITableViewController");
  defineMethod(cls, sel::numberOfSectionsInTableView,
               [](const objc::id&, const objc::id& /*tableView*/) { return int64_t{1}; });
  defineMethod(cls, sel::tableViewNumberOfRowsInSection,
               [](const objc::id&, const objc::id& /*tableView*/, int64_t /*section*/) {
                 return int64_t{0};
               });
  defineMethod(cls, "tableView",
               [](const std::shared_ptr<UITableViewController>& me) { return me->tableView(); });
}

}  // namespace uikit
