#include "platform/uikit/UITabBarController.h"

#include "platform/uikit/Methods.h"

namespace uikit {

UITabBarController::UITabBarController(objc::Class* cls)
    : UIViewController(cls ? cls : staticClass()) {}

objc::Class* UITabBarController::staticClass() {
  static objc::Class* cls = detail::classNamed("UITabBarController");
  return cls;
}

void UITabBarController::setViewControllers(
    std::vector<std::shared_ptr<UIViewController>> controllers) {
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
  if (index >= tabs_.size() || index == selected_) return;
  auto leaving = selectedViewController();
  selected_ = index;
  if (isVisible()) {
    appearanceTransition(leaving, false, false);
    appearanceTransition(tabs_[index], true, false);
  }
}

std::vector<std::shared_ptr<UIViewController>> UITabBarController::appearanceChildren() const {
  auto selected = selectedViewController();
  if (!selected) return {};
  return {selected};
}

std::string tabBarTitle(UIViewController& controller) {
  auto title = controller.associated(std::string("tabBarItem.title"));
  if (title.string()) return *title.string();
  return controller.title();
}

void setTabBarTitle(UIViewController& controller, std::string title) {
  controller.setAssociated(std::string("tabBarItem.title"), std::move(title));
}

}  // namespace uikit
