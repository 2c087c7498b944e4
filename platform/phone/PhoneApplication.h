// The Phone app's own screens: tabs (Favorites, Recents, Contacts, Keypad, Voicemail), each under
// its own navigation controller, with Recents selected.
#pragma once

#include <memory>
#include <string>

namespace uikit {
class UITabBarController;
}

namespace phone {

class PhoneApplication {
 public:
  // Gives the recents list its host behaviour (title and bar items when loaded, an Edit button
  // that enters editing). Call before modules are loaded, after registerHostClasses().
  static void registerClasses();
  // Shows the tabs in the key window. Main thread of a started Phone process.
  static void launch();
  // Selects the tab with that title; false when there is none.
  static bool openTab(const std::string& title);
  static std::shared_ptr<uikit::UITabBarController> tabBarController();
};

}  // namespace phone
