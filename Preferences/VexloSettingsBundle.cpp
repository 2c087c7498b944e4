#include "Preferences/VexloSettingsBundle.h"

#include "Preferences/VXMessagesSettingsController.h"
#include "Preferences/VexloReportsSettingsController.h"
#include "Preferences/VexloSettingsCells.h"
#include "Preferences/VexloSettingsController.h"
#include "Preferences/VexloSettingsVersion.h"
#include "companion/KBControlTableCell.h"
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
#include "platform/uikit/UIBarButtonItem.h"

namespace VexloSettingsBundle {

std::string bundlePath() { return prefs::preferenceBundlePath(kBundleName); }

std::string translated(const std::string& english) {
  return ns::Bundle::mainBundle().localizedString(english, "");
}

std::shared_ptr<graphics::UIImage> image(const std::string& name) {
  return VexloUtils::imageWithFileName(name);
}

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
  cls->define("readPreferenceValue:", [cls](const objc::id& self, std::string_view cmd,
                                            const objc::Args& args) {
    auto specifier = args.empty() ? nullptr : objc::as<prefs::PSSpecifier>(args[0]);
    if (specifier) {
      const ns::Value domain = specifier->propertyForKey("defaults");
      const ns::Value missing = VexloSettings::valueWhenMissing(specifier->key());
      if (domain.string() && *domain.string() == "com.kelbrin.vexlo" && !missing.isNull())
        specifier->setProperty(missing, "default");
    }
    // The kit reads the stored value, else that default, and turns it round for a
    // "negate" control.
    return objc::sendSuper(self, cls, cmd, args);
  });
}

void defineDecorations(objc::Class* cls, bool customBackButton) {
  cls->define("hasCustomNavigationBarColor",
              [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(true); });
  cls->define("customNavigationBarColor", [](const objc::id&, std::string_view, const objc::Args&) {
    return kbkit::boxColor(navigationBarColor());
  });
  cls->define("twitterMessage", [](const objc::id&, std::string_view, const objc::Args&) {
    return ns::Value(twitterMessage());
  });
  cls->define("twitterImage", [](const objc::id&, std::string_view, const objc::Args&) {
    auto twitter = image("twitter");
    return twitter ? ns::Value(std::static_pointer_cast<ns::Object>(twitter)) : ns::Value();
  });
  cls->define("copyRightSpecifier", [](const objc::id& self, std::string_view, const objc::Args&) {
    auto page = std::dynamic_pointer_cast<prefs::PSListController>(self);
    if (!page || !page->cachedSpecifiers()) return ns::Value();
    ns::Array entries;
    for (const auto& specifier : *page->cachedSpecifiers()) entries.push_back(objc::box(specifier));
    return objc::send(
        self, "kb__specifierByIdentifier:identifier:", {entries, std::string("CopyRightHeader")});
  });
  cls->define("copryRightSpecifierText:",
              [](const objc::id&, std::string_view, const objc::Args& args) {
                return ns::Value(copyRightText(args.empty() ? 0 : args[0].integerValue()));
              });
  if (customBackButton) {
    cls->define("customBackButton", [](const objc::id& self, std::string_view, const objc::Args&) {
      if (VexloUtils::isIOS11()) return ns::Value();
      return objc::box(uikit::UIBarButtonItem::withImage(
          image("Vexlo"), "Vexlo", uikit::UIBarButtonItemStyle::Plain, self, "backButtonAction:"));
    });
  }
}

void registerClasses() {
  registerVexloSettingsCells();
  registerVexloSettingsController();
  registerVXMessagesSettingsController();
  registerVexloReportsSettingsController();
}

}  // namespace VexloSettingsBundle
