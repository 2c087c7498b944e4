/*
 * Builds the runtime class VXMessagesSettingsController on top of KBMiscSettingsViewController and
 * installs its methods as lambdas. The page's entries come from the "Messages" plist and are
 * cached. While the Messages setting is off, every entry between the second and the last is cut.
 * Turning the switch on or off saves the value through setPreferenceValue, reloads the shared
 * settings, and then inserts or removes those middle entries with animation. Saves go to the root
 * page found up the parent chain, or straight to the settings file when there is no root page.
 * Registration runs once, whether it starts from staticClass or from
 * registerVXMessagesSettingsController.
 */
#include "Preferences/VXMessagesSettingsController.h"

#include <mutex>

#include "Preferences/VexloSettingsBundle.h"
#include "Preferences/VexloSettingsSelectors.h"
#include "companion/KBSelectors.h"
#include "libvexlo/VexloSettings.h"
#include "platform/preferences/Preferences.h"
#include "platform/preferences/Selectors.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/Selectors.h"

namespace {

using prefs::PSSpecifier;
using prefs::Specifiers;

// This is the plist to load and also the fallback when specifiersFileName yields no string.
constexpr const char* kFileName = "Messages";

// The entries that follow the Messages switch: positions 2 to count - 2.
void hideFollowers(Specifiers& specifiers) {
  // With fewer than four entries there is nothing between the second entry and the last one.
  if (specifiers.size() < 4) return;
  // Erases from the back so the lower indices stay valid. For six entries, 4, 3 and 2 go and 0, 1
  // and 5 remain.
  for (size_t i = specifiers.size() - 2; i >= 2; --i) {
    specifiers.erase(specifiers.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void defineMethods(objc::Class* cls) {
  using objc::defineMethod;
  using Self = std::shared_ptr<VXMessagesSettingsController>;
  using Specifier = std::shared_ptr<PSSpecifier>;
  defineMethod(cls, kbkit::sel::specifiersFileName,
               [](const objc::id&) { return std::string(kFileName); });
  // The list is built only when no cache exists. The Messages setting is read at build time, so a
  // later change needs a rebuild or the toggle handler below.
  defineMethod(cls, prefs::sel::specifiers, [](const Self& me) {
    if (!me->cachedSpecifiers()) {
      const ns::Value name = objc::send(me, kbkit::sel::specifiersFileName);
      Specifiers all =
          me->loadSpecifiersFromPlistName(name.string() ? *name.string() : kFileName, me);
      if (!VexloSettings::sharedSettings().isVexloEnabledMessages()) hideFollowers(all);
      me->setSpecifiers(std::move(all));
    }
    return *me->cachedSpecifiers();
  });
  defineMethod(cls, "messagesAppEnabledOrDisabled:specifier:",
               [](const Self& me, const ns::Value& value, const Specifier& specifier) {
                 // Saving goes through this class's own setPreferenceValue, so the write reaches
                 // the root page or the settings file.
                 objc::send(me, prefs::sel::setPreferenceValue, {value, objc::box(specifier)});
                 // The page's own process follows the switch at once.
                 VexloSettings::sharedSettings().loadSettings();
                 // Without a cached list nothing is on screen to edit, and the next build applies
                 // the setting.
                 if (!me->cachedSpecifiers()) return;
                 const size_t current = me->cachedSpecifiers()->size();
                 if (value.boolValue()) {
                   Specifiers all = me->loadSpecifiersFromPlistName(kFileName, me);
                   // Only into the short list, so that no entry shows twice.
                   if (all.size() >= 4 && current == 3) {
                     // Each middle entry goes back to its plist index. For six entries, indices 2,
                     // 3 and 4 are inserted, each pushing the last entry one place down.
                     for (size_t i = 2; i <= all.size() - 2; ++i)
                       me->insertSpecifier(all[i], i, true);
                   }
                 } else if (current >= 4) {
                   // Removes from current - 2 down to 2, the same entries hideFollowers cuts,
                   // leaving three.
                   for (size_t i = current - 2; i >= 2; --i) me->removeSpecifierAtIndex(i, true);
                 }
               });
  defineMethod(cls, "mainSettingsController",
               [](const Self& me) { return me->mainSettingsController(); });
  defineMethod(
      cls, prefs::sel::setPreferenceValue,
      [](const Self& me, const ns::Value& shown, const Specifier& specifier) {
        // storedValue derives the value actually stored from the shown one. Both the root page and
        // the superclass receive that derived value.
        ns::Value value = storedValue(shown, specifier);
        // Only keyed entries are written to the settings. The superclass call below still runs for
        // every entry.
        if (specifier && !specifier->key().empty()) {
          auto main = me->mainSettingsController();
          // The root page is used only when it implements updateSettingsDict; otherwise the write
          // takes the direct path.
          if (main && main->respondsToSelector(VexloSettingsBundle::sel::updateSettingsDict)) {
            objc::send(main, VexloSettingsBundle::sel::updateSettingsDict,
                       {value, specifier->key()});
          } else {
            // Opened without the root page: the change still reaches the file.
            writeSettingDirectly(specifier->key(), value);
          }
        }
        return objc::sendSuper(me, VXMessagesSettingsController::staticClass(),
                               prefs::sel::setPreferenceValue, {value, objc::box(specifier)});
      });
  defineMethod(cls, uikit::sel::viewWillAppear, [](const Self& me, bool animated) {
    // The cache is cleared so the list is rebuilt with the current Messages setting each time the
    // page comes back.
    me->clearCache();
    me->reload();
    return objc::sendSuper(me, VXMessagesSettingsController::staticClass(),
                           uikit::sel::viewWillAppear, {animated});
  });
  // The page observes nothing on the default centre, so there is nothing to remove.
  defineMethod(cls, uikit::sel::viewDidUnload, [](const Self& me) {
    return objc::sendSuper(me, VXMessagesSettingsController::staticClass(),
                           uikit::sel::viewDidUnload);
  });
}

}  // namespace

// The first call registers the class; the function-local static makes that happen once.
objc::Class* VXMessagesSettingsController::staticClass() {
  static objc::Class* cls = [] {
    registerVXMessagesSettingsController();
    return objc::objc_getClass("VXMessagesSettingsController");
  }();
  return cls;
}

// staticClass runs before the base is built, so the runtime class exists. The bundle path lets the
// plist load from the settings bundle.
VXMessagesSettingsController::VXMessagesSettingsController()
    : kbkit::KBMiscSettingsViewController(staticClass()) {
  setBundlePath(VexloSettingsBundle::bundlePath());
}

// Walks up parent by parent and returns the first ancestor that is a VexloSettingsController.
std::shared_ptr<VexloSettingsController> VXMessagesSettingsController::mainSettingsController()
    const {
  for (auto controller = parentController(); controller;
       controller = controller->parentController()) {
    if (auto main = std::dynamic_pointer_cast<VexloSettingsController>(controller)) return main;
  }
  return nullptr;
}

// The companion kit's classes are registered first so the superclass named below is in place. The
// factory lets the preferences layer create this page by its class name.
void registerVXMessagesSettingsController() {
  static std::once_flag once;
  std::call_once(once, [] {
    kbkit::registerClasses();
    objc::Class* cls =
        objc::registerClass("VXMessagesSettingsController", "KBMiscSettingsViewController");
    defineMethods(cls);
    VexloSettingsBundle::defineDecorations(cls, /*customBackButton=*/true);
    VexloSettingsBundle::defineSettingsReader(cls);
    prefs::registerControllerClass("VXMessagesSettingsController",
                                   [] { return std::make_shared<VXMessagesSettingsController>(); });
  });
}
