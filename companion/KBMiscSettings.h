// The maker's settings kit: a base page for settings bundles and what it adds to every list
// controller of the Preferences framework.
//
// KBMiscSettingsViewController loads its entries from the page definition its subclass names
// ("specifiersFileName") and asks the subclass, through runtime messages, for its decorations:
// "hasCustomNavigationBarColor" / "customNavigationBarColor" (the bar is recoloured while the page
// is shown and restored when it goes), "customBackButton", "twitterMessage" / "twitterImage" (a
// share button), "copyRightSpecifier" / "copryRightSpecifierText:" (the version entry's footer).
// A switch whose specifier has "negate" shows the stored value inverted.
#pragma once

#include <memory>
#include <string>

#include "platform/preferences/PSListController.h"

namespace kbkit {

class KBMiscSettingsViewController : public prefs::PSListController {
 public:
  static objc::Class* staticClass();
  explicit KBMiscSettingsViewController(objc::Class* cls = nullptr);
};

// Registers the kit's classes and adds "kb__specifierByIdentifier:identifier:",
// "kbTwitterAction:", "backButtonAction:" and "__kbRealNavigationController" to every list
// controller. Idempotent and thread-safe.
void registerClasses();

// The first entry with that identifier, or none.
std::shared_ptr<prefs::PSSpecifier> specifierByIdentifier(const prefs::Specifiers& specifiers,
                                                          const std::string& identifier);

// The year of today in the device's calendar.
int64_t currentYear();

}  // namespace kbkit
