// A tab bar controller: one child screen per tab, titled by its tab bar item, one selected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace uikit {

class UITabBarController : public UIViewController {
 public:
  static objc::Class* staticClass();
  explicit UITabBarController(objc::Class* cls = nullptr);

  // The tabs, titled by each controller's tabBarTitle (else its title).
  void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
  const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return tabs_; }
  std::vector<std::string> tabTitles() const;
  size_t selectedIndex() const { return selected_; }
  std::shared_ptr<UIViewController> selectedViewController() const;
  // Switches tabs: the old tab disappears and the new one appears when the bar is on screen.
  void setSelectedIndex(size_t index);

  std::vector<std::shared_ptr<UIViewController>> appearanceChildren() const override;

 private:
  std::vector<std::shared_ptr<UIViewController>> tabs_;
  size_t selected_ = 0;
};

// The title of a controller's tab bar item; its title when none was set.
std::string tabBarTitle(UIViewController& controller);
void setTabBarTitle(UIViewController& controller, std::string title);

}  // namespace uikit
