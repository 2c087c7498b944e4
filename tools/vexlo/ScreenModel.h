// What is on the phone's screen now, read from the key window: the tool walks the controllers
// down to the screen a person sees (tab bar, navigation controller, what is presented in front)
// and asks each view to describe itself (uikit::UIView::describe). The `screen` listing, the
// screenshot and the `tap` family of actions all work from this one reading, so nothing is shown
// or tapped that the product did not put on screen.
//
// Main thread only: it reads and drives the host's interface objects.
#pragma once

#include <memory>

#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableView.h"

namespace vexlo_cli::screen {

using uikit::Alert;
using uikit::BarButton;
using uikit::Button;
using uikit::Hud;
using uikit::Item;
using uikit::Navigation;
using uikit::Preview;
using uikit::Row;
using uikit::Section;
using uikit::TextField;
using Model = uikit::ScreenDescription;

// The controllers that make up the screen: the one in front (an alert, a preview) and the
// content under it, with the containers passed on the way.
struct Layers {
  std::shared_ptr<uikit::UIViewController> front;  // an alert or progress display, or none
  std::shared_ptr<uikit::UIViewController> preview;
  std::shared_ptr<uikit::UIViewController> content;
  std::shared_ptr<uikit::UINavigationController> navigation;
  std::shared_ptr<uikit::UITabBarController> tabBar;
};
Layers screenLayers();

// Reads the screen of the application's key window.
Model readScreen();

}  // namespace vexlo_cli::screen
