/*
 * Builds the Phone app's tab bar and gives the recents list class its `viewDidLoad` and
 * Edit-button methods. `registerClasses` adds those methods to `MPRecentsTableViewController` only
 * if that class is already registered. `viewDidLoad` then sends `loadRecentCalls`, and the Edit
 * button sends `setNavigationItemsForEditing:animated:`; both are defined on that class elsewhere.
 * `launch` creates five tabs, each under its own navigation controller, and selects Recents. It
 * keeps the tab bar in `tabs()`, where `openTab` and `tabBarController` find it.
 */
#include "platform/phone/PhoneApplication.h"

#include <mutex>

#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableViewController.h"

namespace phone {

namespace {

std::shared_ptr<uikit::UITabBarController>& tabs() {
  // The pointer is allocated once and never deleted, so it outlives static destruction at exit.
  static auto* controller = new std::shared_ptr<uikit::UITabBarController>();  // main thread
  return *controller;
}

std::shared_ptr<uikit::UINavigationController> tab(
    const std::shared_ptr<uikit::UIViewController>& root, const std::string& title) {
  root->setTitle(title);
  auto navigation = uikit::UINavigationController::withRoot(root);
  uikit::setTabBarTitle(*navigation, title);
  // Each of the five titles `launch` uses has a symbol here. Any other title gets no symbol.
  static const std::pair<const char*, const char*> kSymbols[] = {
      {"Favorites", "★"}, {"Recents", "◷"}, {"Contacts", "☺"}, {"Keypad", "⠿"}, {"Voicemail", "⚭"}};
  for (const auto& [name, symbol] : kSymbols) {
    if (title == name) uikit::setTabBarSymbol(*navigation, symbol);
  }
  return navigation;
}

}  // namespace

void PhoneApplication::registerClasses() {
  // Runs once per process. If the recents class wasn't registered on the first call, later calls
  // don't add the methods even after it is.
  static std::once_flag once;
  std::call_once(once, [] {
    uikit::registerClasses();
    objc::Class* recents = objc::objc_getClass("MPRecentsTableViewController");
    if (!recents) return;
    using Controller = std::shared_ptr<uikit::UIViewController>;
    objc::defineMethod(recents, "viewDidLoad", [](const Controller& me) {
      me->setTitle("Recents");
      me->navigationItem()->setRightBarButtonItem(uikit::UIBarButtonItem::withSystemItem(
          uikit::UIBarButtonSystemItem::Edit, me, "editButtonClicked:"));
      // Sent as a message, so it reaches whatever `loadRecentCalls` the class holds when the view
      // loads.
      objc::send(me, "loadRecentCalls");
    });
    objc::defineMethod(recents, "editButtonClicked:", [](const Controller& me, const objc::id&) {
      // The button flips the editing state, then has the class swap Edit for Done and update the
      // left items.
      bool editing = !me->isEditing();
      me->setEditing(editing, true);
      objc::send(me, "setNavigationItemsForEditing:animated:", {editing, true});
    });
  });
}

void PhoneApplication::launch() {
  registerClasses();
  std::shared_ptr<uikit::UIViewController> recents;
  // Falls back to a plain table controller when the recents class isn't registered.
  if (objc::Class* cls = objc::objc_getClass("MPRecentsTableViewController")) {
    recents = std::make_shared<uikit::UITableViewController>(uikit::UITableViewStyle::Plain, cls);
  } else {
    recents = std::make_shared<uikit::UITableViewController>(uikit::UITableViewStyle::Plain);
  }
  auto controller = std::make_shared<uikit::UITabBarController>();
  controller->setViewControllers(
      {tab(std::make_shared<uikit::UITableViewController>(), "Favorites"), tab(recents, "Recents"),
       tab(std::make_shared<uikit::UITableViewController>(), "Contacts"),
       tab(std::make_shared<uikit::UIViewController>(), "Keypad"),
       tab(std::make_shared<uikit::UITableViewController>(), "Voicemail")});
  // Index 1 is Recents in the order above.
  controller->setSelectedIndex(1);
  tabs() = controller;
  uikit::UIApplication::sharedApplication().launchWithRootViewController(controller);
}

// Returns false before `launch` has stored a tab bar. With duplicate titles the first match wins.
bool PhoneApplication::openTab(const std::string& title) {
  auto controller = tabs();
  if (!controller) return false;
  auto titles = controller->tabTitles();
  for (size_t i = 0; i < titles.size(); ++i) {
    if (titles[i] == title) {
      controller->setSelectedIndex(i);
      return true;
    }
  }
  return false;
}

std::shared_ptr<uikit::UITabBarController> PhoneApplication::tabBarController() { return tabs(); }

}  // namespace phone
