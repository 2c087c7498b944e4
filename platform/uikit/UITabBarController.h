// A tab bar controller: one child screen per tab, titled by its tab bar item, one selected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace uikit {

class UITabBarController;

// The bar of tabs at the bottom of the screen: each tab's icon over its title, the selected one
// in the tint.
class UITabBar : public UIView {
 public:
  static objc::Class* staticClass();
  UITabBar();
  std::shared_ptr<UITabBarController> controller() const { return owner_.get(); }
  void drawRect(UIGraphicsContext& context, CGRect rect) override;
  void describe(ScreenDescription& screen) override;

 private:
  friend class UITabBarController;
  objc::Weak<UITabBarController> owner_;
};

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

  // The bar showing the tabs.
  std::shared_ptr<UITabBar> tabBar();

 private:
  std::shared_ptr<UITabBar> tabBar_;
  std::vector<std::shared_ptr<UIViewController>> tabs_;
  size_t selected_ = 0;
};

// The title of a controller's tab bar item; its title when none was set.
std::string tabBarTitle(UIViewController& controller);
void setTabBarTitle(UIViewController& controller, std::string title);
// The icon of a controller's tab bar item, as a symbol of the system's icon font (one character);
// empty when none was set.
std::string tabBarSymbol(UIViewController& controller);
void setTabBarSymbol(UIViewController& controller, std::string symbol);

}  // namespace uikit
