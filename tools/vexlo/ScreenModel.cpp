/*
 * Finds the controllers that make up the visible screen and gathers their descriptions into one
 * Model. screenLayers walks from the key window's frontmost controller down through tab bar and
 * navigation containers; readScreen then asks the front layer, the preview, the bars, the content
 * and the last visible legacy alert to describe themselves into the same model, in that order.
 */
#include "tools/vexlo/ScreenModel.h"

#include "platform/device/Process.h"
#include "platform/quicklook/QLPreviewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"

namespace vexlo_cli::screen {

using namespace uikit;

Layers screenLayers() {
  Layers layers;
  auto window = UIApplication::sharedApplication().keyWindow();
  if (!window) return layers;
  auto controller = window->frontmostViewController();
  // An alert in front is kept as front and the walk goes on from the controller that presented it,
  // so the screen under the alert is still read.
  if (std::dynamic_pointer_cast<UIAlertController>(controller)) {
    layers.front = controller;
    controller = controller->presentingViewController();
  }
  // A preview ends the walk with no container or content recorded, so readScreen and drawScreen
  // treat it as the whole screen.
  if (std::dynamic_pointer_cast<quicklook::QLPreviewController>(controller)) {
    layers.preview = controller;
    return layers;
  }
  // Down the containers to the screen a person sees.
  while (controller) {
    if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(controller)) {
      layers.tabBar = tabs;
      controller = tabs->selectedViewController();
    } else if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(controller)) {
      layers.navigation = navigation;
      auto top = navigation->topViewController();
      // With an empty stack the loop stops on the navigation controller itself, which then becomes
      // the content.
      if (!top) break;
      controller = top;
    } else {
      break;
    }
  }
  layers.content = controller;
  return layers;
}

Model readScreen() {
  Model model;
  const auto& process = device::Process::current();
  model.app = process.bundleIdentifier();
  model.system = process.systemVersion();
  const Layers layers = screenLayers();
  if (layers.front) layers.front->view()->describeHierarchy(model);
  // The alert's text fields come first in textFields; this count lets the content's fields be cut
  // off below while an alert is up.
  const size_t alertFields = model.textFields.size();
  if (layers.preview) {
    model.previewController = layers.preview;
    layers.preview->view()->describeHierarchy(model);
  }
  if (layers.tabBar) layers.tabBar->tabBar()->describe(model);
  if (layers.navigation) {
    if (!layers.navigation->isNavigationBarHidden()) {
      layers.navigation->navigationBar()->describe(model);
    }
    if (!layers.navigation->isToolbarHidden()) layers.navigation->toolbar()->describe(model);
  }
  model.content = layers.content ? layers.content : layers.preview;
  if (layers.content) {
    layers.content->view()->describeHierarchy(model);
    // While an alert is up only its own text fields take typing.
    if (model.alert) model.textFields.resize(alertFields);
  }
  // Only the last of the visible legacy alerts is described, after everything else.
  auto legacy = LegacyAlert::visibleAlerts();
  if (!legacy.empty()) legacy.back()->describe(model);
  return model;
}

}  // namespace vexlo_cli::screen
