// A view controller whose view is a table, with itself as the table's data source and delegate.
#pragma once

#include <memory>

#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

namespace uikit {

class UITableViewController : public UIViewController {
 public:
  static objc::Class* staticClass();
  explicit UITableViewController(UITableViewStyle style = UITableViewStyle::Plain,
                                 objc::Class* cls = nullptr);

  // The view, loaded on first use.
  std::shared_ptr<UITableView> tableView();
  UITableViewStyle tableStyle() const { return style_; }

 protected:
  std::shared_ptr<UIView> makeDefaultView() override;
  void applyEditing(bool editing, bool animated) override;

 private:
  UITableViewStyle style_;
};

}  // namespace uikit
