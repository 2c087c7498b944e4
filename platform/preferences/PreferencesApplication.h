// The Settings app's own screen: the list of panes. The system's panes come first; the panes
// that installed packages add through PreferenceLoader (an "entry" in a property list under
// /Library/PreferenceLoader/Preferences) follow in their own section, in file-name order.
#pragma once

#include <memory>
#include <string>

namespace uikit {
class UINavigationController;
}

namespace prefs {

class PreferencesApplication {
 public:
  // Shows the list of panes in the key window. Main thread of a started Settings process.
  static void launch();
  // Opens the pane with that title as a tap on its row does; false when the list has none.
  static bool openPane(const std::string& title);
  static std::shared_ptr<uikit::UINavigationController> navigationController();
};

// Where PreferenceLoader entries are read from.
inline constexpr const char* kPreferenceLoaderFolder = "/Library/PreferenceLoader/Preferences";

}  // namespace prefs
