// What every page of the settings bundle shares: where the bundle lies, its pictures, the
// navigation-bar colour, translated texts, the settings file the pages write, and the version
// footer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/UIColorPattern.h"

namespace graphics {
class UIImage;
}

namespace VexloSettingsBundle {

inline constexpr const char* kBundleName = "VexloSettings";
// "/System/Library/PreferenceBundles/VexloSettings.bundle".
std::string bundlePath();
// The English text translated by the Settings app's main bundle, default table.
std::string translated(const std::string& english);
std::shared_ptr<graphics::UIImage> image(const std::string& name);
// The bundle's "nav" picture as a repeating pattern; nothing without it.
std::optional<uikit::Color> navigationBarColor();
// The process's home directory + "Library/Preferences" + "com.kelbrin.vexlo.plist".
std::string settingsFilePath();
// The share message the pages offer.
std::string twitterMessage();
// The version footer for that year.
std::string copyRightText(int64_t year);

// Defines on a page class the decorations the kit asks for: "hasCustomNavigationBarColor",
// "customNavigationBarColor", "twitterMessage", "twitterImage", "copyRightSpecifier" (the entry
// "CopyRightHeader" of the page's current entries), "copryRightSpecifierText:" and, when asked,
// "customBackButton" (a "Vexlo" picture button before system 11, none from 11 on).
void defineDecorations(objc::Class* cls, bool customBackButton);

// Defines "readPreferenceValue:" on a page class: a settings key the file lacks shows what the
// app reads for it (VexloSettings::valueWhenMissing), so that the page shows what the app will do.
void defineSettingsReader(objc::Class* cls);

// Registers the bundle's classes (pages and cells) with the Settings app. Idempotent.
void registerClasses();

}  // namespace VexloSettingsBundle
