/*
 * Keeps a tab bar controller's child controllers and selected index, and draws and describes the
 * bar of tabs for them. The controller creates its bar on first request and gives it a weak
 * reference back to itself. The bar holds no copy of the tabs: each draw or description reads the
 * tabs, titles, symbols and selection from that owner. Titles and symbols are stored as associated
 * values on each child controller under fixed keys. Switching tabs sends disappearance and
 * appearance transitions only while the controller is visible.
 */
#include "platform/uikit/UITabBarController.h"

#include "platform/uikit/Methods.h"
#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UIGraphics.h"

namespace uikit {

// The frame's top, 618, plus its height, 49, puts the bar's bottom edge at y 667 across a width of
// 375.
UITabBar::UITabBar() : UIView(CGRect::make(0, 618, 375, 49), staticClass()) {}

objc::Class* UITabBar::staticClass() {
  static objc::Class* cls = detail::classNamed("UITabBar");
  return cls;
}

void UITabBar::drawRect(UIGraphicsContext& context, CGRect rect) {
  context.fill(rect, palette::barBackground());
  context.hairline(rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width);
  auto owner = controller();
  if (!owner || owner->viewControllers().empty()) return;
  const auto& tabs = owner->viewControllers();
  // Each tab gets an equal slot of the bar's width; for example, 375 points with 5 tabs gives 75
  // points, and tab 2 starts at x 150.
  const double slot = rect.size.width / static_cast<double>(tabs.size());
  for (size_t i = 0; i < tabs.size(); ++i) {
    TextStyle style;
    style.size = 10;
    style.align = TextAlign::Center;
    style.color = i == owner->selectedIndex() ? palette::tint() : palette::secondaryText();
    const double x = rect.origin.x + slot * static_cast<double>(i);
    const std::string symbol = tabBarSymbol(*tabs[i]);
    // A tab without a symbol shows a filled circle of radius 9, centred in its slot and 17 points
    // below the bar's top, in place of the icon.
    if (symbol.empty()) {
      context.fillCircle({x + slot / 2, rect.origin.y + 17}, 9, style.color);
    } else {
      TextStyle icon = style;
      icon.size = 24;
      context.text(symbol, CGRect::make(x, rect.origin.y + 3, slot, 28), icon);
    }
    context.text(tabBarTitle(*tabs[i]), CGRect::make(x, rect.origin.y + 31, slot, 14), style);
  }
}

void UITabBar::describe(ScreenDescription& screen) {
  auto owner = controller();
  if (!owner) return;
  screen.tabBar = owner;
  screen.tabs = owner->tabTitles();
  screen.selectedTab = owner->selectedIndex();
}

std::shared_ptr<UITabBar> UITabBarController::tabBar() {
  if (!tabBar_) {
    tabBar_ = std::make_shared<UITabBar>();
    // The cast takes self() to be this controller; the bar keeps only a weak reference, so it
    // draws nothing once the controller is gone.
    tabBar_->owner_ = std::static_pointer_cast<UITabBarController>(self());
  }
  return tabBar_;
}

UITabBarController::UITabBarController(objc::Class* cls)
    : UIViewController(cls ? cls : staticClass()) {}

objc::Class* UITabBarController::staticClass() {
  static objc::Class* cls = detail::classNamed("UITabBarController");
  return cls;
}

void UITabBarController::setViewControllers(
    std::vector<std::shared_ptr<UIViewController>> controllers) {
  // The old tabs are detached before the list is replaced, and the selection returns to the first
  // tab without any appearance transition.
  for (const auto& old : tabs_) old->removeFromParentViewController();
  tabs_ = std::move(controllers);
  for (const auto& tab : tabs_) addChildViewController(tab);
  selected_ = 0;
}

std::vector<std::string> UITabBarController::tabTitles() const {
  std::vector<std::string> titles;
  for (const auto& tab : tabs_) titles.push_back(tabBarTitle(*tab));
  return titles;
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
  return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void UITabBarController::setSelectedIndex(size_t index) {
  // An out-of-range index or the current one changes nothing and sends no transition.
  if (index >= tabs_.size() || index == selected_) return;
  auto leaving = selectedViewController();
  selected_ = index;
  if (isVisible()) {
    appearanceTransition(leaving, false, false);
    appearanceTransition(tabs_[index], true, false);
  }
}

// Only the selected tab takes part in appearance forwarding, and an empty tab list gives none.
std::vector<std::shared_ptr<UIViewController>> UITabBarController::appearanceChildren() const {
  auto selected = selectedViewController();
  if (!selected) return {};
  return {selected};
}

std::string tabBarTitle(UIViewController& controller) {
  // If the associated value holds no string, the controller's own title is used.
  auto title = controller.associated(std::string("tabBarItem.title"));
  if (title.string()) return *title.string();
  return controller.title();
}

void setTabBarTitle(UIViewController& controller, std::string title) {
  controller.setAssociated(std::string("tabBarItem.title"), std::move(title));
}

std::string tabBarSymbol(UIViewController& controller) {
  auto symbol = controller.associated(std::string("tabBarItem.symbol"));
  return symbol.string() ? *symbol.string() : "";
}

void setTabBarSymbol(UIViewController& controller, std::string symbol) {
  controller.setAssociated(std::string("tabBarItem.symbol"), std::move(symbol));
}

}  // namespace uikit
