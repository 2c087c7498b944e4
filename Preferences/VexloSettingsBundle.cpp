#include "Preferences/VexloSettingsBundle.h"

#include "Preferences/VXMessagesSettingsController.h"
#include "Preferences/VexloReportsSettingsController.h"
#include "Preferences/VexloSettingsCells.h"
#include "Preferences/VexloSettingsController.h"
#include "Preferences/VexloSettingsVersion.h"
#include "companion/KBControlTableCell.h"
#include "companion/KBSelectors.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloSettingsWriter.h"
#include "libvexlo/VexloUtilsImages.h"
#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/device/Process.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/UIImage.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/Preferences.h"
#include "platform/preferences/Selectors.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/UIBarButtonItem.h"

namespace VexloSettingsBundle {

std::string bundlePath() { return prefs::preferenceBundlePath(kBundleName); }

// The English text itself is the lookup key; a missing translation comes back as the key.
std::string translated(const std::string& english) {
  return ns::Bundle::mainBundle().localizedString(english, "");
}

std::shared_ptr<graphics::UIImage> image(const std::string& name) {
  return VexloUtils::imageWithFileName(name);
}

// Returns none when the "nav" image is missing; otherwise the colour tiles that image.
std::optional<uikit::Color> navigationBarColor() {
  auto nav = image("nav");
  if (!nav) return std::nullopt;
  return uikit::Color::colorWithPatternImage(std::move(nav));
}

std::string settingsFilePath() { return VexloSettingsWriter::settingsFilePath(); }

std::string twitterMessage() {
  return translated(
      "I'm Loving #Vexlo, which brings ability to generate the reports of your conversations.");
}

std::string copyRightText(int64_t year) {
  std::string version = VexloSettingsVersion::productVersion();
  while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
  return ns::stringWithFormat("Vexlo %@\n\u00a9 %ld Kelbrin. All rights reserved.",
                              version.empty() ? std::string("(unknown version)") : version, year);
}

void defineSettingsReader(objc::Class* cls) {
  objc::defineMethod(
      cls, prefs::sel::readPreferenceValue,
      [cls](const objc::id& self, const std::shared_ptr<prefs::PSSpecifier>& specifier) {
        // The default is replaced only for specifiers in the product's own defaults domain, and
        // only when the settings give a non-null missing value.
        if (specifier) {
          const ns::Value domain = specifier->propertyForKey("defaults");
          const ns::Value missing = VexloSettings::valueWhenMissing(specifier->key());
          if (domain.string() && *domain.string() == "com.kelbrin.vexlo" && !missing.isNull())
            specifier->setProperty(missing, "default");
        }
        // The kit reads the stored value, else that default, and turns it round for a
        // "negate" control.
        return objc::sendSuper(self, cls, prefs::sel::readPreferenceValue, {objc::box(specifier)});
      });
}

void defineDecorations(objc::Class* cls, bool customBackButton) {
  using objc::defineMethod;
  // Every page given these decorations reports a custom bar colour, which turns on the reports
  // page's bar recolouring.
  defineMethod(cls, kbkit::sel::hasCustomNavigationBarColor, [](const objc::id&) { return true; });
  defineMethod(cls, kbkit::sel::customNavigationBarColor,
               [](const objc::id&) { return kbkit::boxColor(navigationBarColor()); });
  defineMethod(cls, kbkit::sel::twitterMessage, [](const objc::id&) { return twitterMessage(); });
  defineMethod(cls, kbkit::sel::twitterImage, [](const objc::id&) -> ns::Value {
    auto twitter = image("twitter");
    return twitter ? ns::Value(std::static_pointer_cast<ns::Object>(twitter)) : ns::Value();
  });
  defineMethod(cls, kbkit::sel::copyRightSpecifier,
               [](const std::shared_ptr<prefs::PSListController>& page) -> ns::Value {
                 if (!page->cachedSpecifiers()) return {};
                 return objc::send(
                     page, kbkit::sel::kb__specifierByIdentifier,
                     {objc::boxResult(*page->cachedSpecifiers()), std::string("CopyRightHeader")});
               });
  defineMethod(cls, kbkit::sel::copryRightSpecifierText,
               [](const objc::id&, int64_t year) { return copyRightText(year); });
  // Only pages that ask for it get a back button, and on iOS 11 the method returns none.
  if (customBackButton) {
    defineMethod(cls, kbkit::sel::customBackButton,
                 [](const objc::id& self) -> std::shared_ptr<uikit::UIBarButtonItem> {
                   if (VexloUtils::isIOS11()) return nullptr;
                   return uikit::UIBarButtonItem::withImage(image("Vexlo"), "Vexlo",
                                                            uikit::UIBarButtonItemStyle::Plain,
                                                            self, kbkit::sel::backButtonAction);
                 });
  }
}

void registerClasses() {
  // Cells come first, then the root, Messages and reports pages.
  registerVexloSettingsCells();
  registerVexloSettingsController();
  registerVXMessagesSettingsController();
  registerVexloReportsSettingsController();
}

}  // namespace VexloSettingsBundle
