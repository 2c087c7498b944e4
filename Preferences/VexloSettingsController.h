// The settings pane's root page: the extension's main switch, the entries that only matter while
// it is on, and the settings file every change is written to before it is announced.
#pragma once

#include <optional>
#include <string>

#include "companion/KBMiscSettings.h"
#include "platform/foundation/Value.h"

class VexloSettingsController : public kbkit::KBMiscSettingsViewController {
 public:
  static objc::Class* staticClass();
  // As initForContentSize:: reads the settings file. A missing file starts an empty dictionary
  // (the first change creates it); a file that cannot be read leaves the settings absent, so it
  // is never overwritten.
  VexloSettingsController();

  // Removes the entries from count - 3 down to 2 (keeping the first two and the last two).
  static void hideOtherSpecifiers(prefs::Specifiers& specifiers);

  const std::optional<ns::Dictionary>& settings() const { return settings_; }
  // Sets the value for the key and writes the settings.
  void updateSettingsDict(const ns::Value& value, const std::string& key);
  // Writes the keys this page changed over the settings file as it is now, under the settings
  // lock, atomically. False (logged) when it could not be written; the settings in memory keep
  // the change and the next write tries it again.
  bool writeSettings();

 private:
  std::optional<ns::Dictionary> settings_;
  ns::Dictionary changed_;  // changed here and not yet in the file
};

// A value as a "negate" control stores it: the opposite boolean.
ns::Value storedValue(const ns::Value& value, const std::shared_ptr<prefs::PSSpecifier>& specifier);
// One key written straight into the settings file (pages that have no root page).
bool writeSettingDirectly(const std::string& key, const ns::Value& value);

void registerVexloSettingsController();
