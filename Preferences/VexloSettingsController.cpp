/*
 * Runs the root settings page. It loads the page entries from the bundle's "VexloSettings"
 * definition, drops the middle entries while the extension is off, and adds or removes them when
 * the main switch flips. Every value a control sets passes through the overriding
 * setPreferenceValue. That method turns a negated control's value round, records it in the page's
 * copy of the settings file and writes the changed keys, then hands the stored value to the
 * superclass. The page's methods are defined on the runtime class once, in
 * registerVexloSettingsController, which also attaches the bundle's shared decorations and its
 * settings reader.
 */
#include "Preferences/VexloSettingsController.h"

#include <mutex>

#include "Preferences/VexloSettingsBundle.h"
#include "Preferences/VexloSettingsSelectors.h"
#include "libvexlo/VexloSettings.h"
#include "libvexlo/VexloSettingsWriter.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/FileManager.h"
#include "platform/preferences/Preferences.h"
#include "platform/preferences/Selectors.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UILabel.h"

namespace {

using prefs::PSSpecifier;
using prefs::Specifiers;

// The extension's own entries: from position 2 to count - 3.
void showOtherSpecifiers(VexloSettingsController& me) {
  // Reloads the full definition, with the page as the entries' target, because the cached list has
  // lost the middle entries.
  Specifiers all = me.loadSpecifiersFromPlistName("VexloSettings", me.self());
  const auto& current = *me.cachedSpecifiers();
  // Only into the short list: a second "on" must not show the entries twice.
  if (all.size() < 5 || current.size() != 4) return;
  // Each entry is inserted at its own index in the full list, so the order matches the definition:
  // with 9 entries, indices 2 to 6 go back one by one after the first two, giving all 9.
  for (size_t i = 2; i <= all.size() - 3; ++i) me.insertSpecifier(all[i], i, true);
}

void removeOtherSpecifiers(VexloSettingsController& me) {
  const size_t count = me.cachedSpecifiers()->size();
  if (count < 5) return;
  for (size_t i = count - 3; i >= 2; --i) me.removeSpecifierAtIndex(i, true);
}

void defineMethods(objc::Class* cls) {
  using objc::defineMethod;
  using Self = std::shared_ptr<VexloSettingsController>;
  using Specifier = std::shared_ptr<PSSpecifier>;
  // Also exposed to the runtime: takes the list by value, trims it and returns the trimmed copy.
  defineMethod(cls, "hideOtherSpecifiers:", [](const objc::id&, Specifiers specifiers) {
    VexloSettingsController::hideOtherSpecifiers(specifiers);
    return specifiers;
  });
  defineMethod(cls, prefs::sel::specifiers, [](const Self& me) {
    // Built once; later calls return the cached list, which showOtherSpecifiers and
    // removeOtherSpecifiers then edit in place. The shared settings decide the first shape: while
    // the extension is off, the middle entries are dropped.
    if (!me->cachedSpecifiers()) {
      Specifiers all = me->loadSpecifiersFromPlistName("VexloSettings", me);
      if (!VexloSettings::sharedSettings().isVexloEnabled()) {
        VexloSettingsController::hideOtherSpecifiers(all);
      }
      me->setSpecifiers(std::move(all));
    }
    return *me->cachedSpecifiers();
  });
  defineMethod(cls, uikit::sel::viewDidLoad, [cls](const Self& me) {
    objc::sendSuper(me, cls, uikit::sel::viewDidLoad);
    // The bundle's "Vexlo" picture becomes the title, 30 by 30 points; it starts transparent and
    // is set opaque on a later turn of the main queue.
    auto title = std::make_shared<uikit::UIImageView>(uikit::CGRect::make(0, 0, 30, 30));
    title->setImage(VexloSettingsBundle::image("Vexlo"), "Vexlo");
    title->setAlpha(0);
    me->navigationItem()->setTitleView(title);
    // Fades in over the next second.
    dispatch::mainQueue().async([title] { title->setAlpha(1); });
  });
  defineMethod(cls, "vexloEnabledOrDisabled:specifier:",
               [](const Self& me, const ns::Value& value, const Specifier& specifier) {
                 // Sent through the runtime rather than called, so it reaches the overriding
                 // setPreferenceValue below and the file is written first; loadSettings then makes
                 // the shared settings read the new file.
                 objc::send(me, prefs::sel::setPreferenceValue, {value, objc::box(specifier)});
                 VexloSettings::sharedSettings().loadSettings();
                 // A page whose list was never built has nothing to edit; the value is still
                 // stored.
                 if (!me->cachedSpecifiers()) return;
                 if (value.boolValue()) {
                   showOtherSpecifiers(*me);
                 } else {
                   removeOtherSpecifiers(*me);
                 }
                 // The reload runs 0.1 seconds later through a weak reference, so a page closed in
                 // the meantime is neither kept alive nor reloaded.
                 objc::Weak<VexloSettingsController> weak(me);
                 dispatch::mainQueue().after(0.1, [weak] {
                   if (auto still = weak.get()) still->reloadSpecifiers();
                 });
               });
  defineMethod(
      cls, prefs::sel::setPreferenceValue,
      [cls](const objc::id& self, const ns::Value& shown, const Specifier& specifier) {
        // This stored value, not the shown one, goes both to the file and to the superclass.
        ns::Value value = storedValue(shown, specifier);
        // The file is updated only when the page answers the selector and the specifier names a
        // key; a null or keyless specifier goes straight to the superclass. The file is written
        // before the superclass call.
        if (specifier && self->respondsToSelector(VexloSettingsBundle::sel::updateSettingsDict) &&
            !specifier->key().empty()) {
          objc::send(self, VexloSettingsBundle::sel::updateSettingsDict, {value, specifier->key()});
        }
        return objc::sendSuper(self, cls, prefs::sel::setPreferenceValue,
                               {value, objc::box(specifier)});
      });
  // Runtime entry points that forward to the C++ members below.
  defineMethod(cls, VexloSettingsBundle::sel::updateSettingsDict,
               [](const Self& me, const ns::Value& value, const std::string& key) {
                 me->updateSettingsDict(value, key);
               });
  defineMethod(cls, "writeSettings", [](const Self& me) { return me->writeSettings(); });
}

}  // namespace

objc::Class* VexloSettingsController::staticClass() {
  static objc::Class* cls = [] {
    registerVexloSettingsController();
    return objc::objc_getClass("VexloSettingsController");
  }();
  return cls;
}

VexloSettingsController::VexloSettingsController()
    : kbkit::KBMiscSettingsViewController(staticClass()) {
  setBundlePath(VexloSettingsBundle::bundlePath());
  const std::string path = VexloSettingsWriter::settingsFilePath();
  // settingsDictionary yields nothing both for a missing file and for an unreadable one; the
  // existence check tells the two apart.
  settings_ = VexloSettings::settingsDictionary(path, "");
  if (!settings_ && !ns::FileManager::defaultManager().fileExists(path))
    settings_ = ns::Dictionary{};
}

void VexloSettingsController::hideOtherSpecifiers(prefs::Specifiers& specifiers) {
  // With fewer than 5 entries there is nothing between the first two and the last two. Erasing
  // runs from the back so each earlier index stays valid: for 9 entries it erases indices 6 down
  // to 2.
  if (specifiers.size() < 5) return;
  for (size_t i = specifiers.size() - 3; i >= 2; --i) {
    specifiers.erase(specifiers.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void VexloSettingsController::updateSettingsDict(const ns::Value& value, const std::string& key) {
  // With the settings absent, the change is dropped and nothing is written.
  if (!settings_) return;
  // Both copies get the key: settings_ so the page sees the change at once, and changed_ so the
  // writer sends only the keys this page touched.
  settings_->set(key, value);
  changed_.set(key, value);
  writeSettings();
}

bool VexloSettingsController::writeSettings() {
  if (!settings_) return false;
  // Only what this page changed goes over the file as it is now: a key another process wrote
  // since the page read the file is kept, and the page then holds the file's dictionary.
  ns::Dictionary written;
  auto result = VexloSettingsWriter::write(changed_, nullptr, &written);
  // Unchanged means the file already held these values; it counts as success, so the pending keys
  // are cleared either way.
  if (result != VexloSettings::Update::Written && result != VexloSettings::Update::Unchanged) {
    return false;
  }
  // Only after success does the page adopt the file's dictionary, which may hold keys other
  // processes wrote, and clear its pending changes.
  settings_ = std::move(written);
  changed_ = ns::Dictionary{};
  return true;
}

ns::Value storedValue(const ns::Value& value,
                      const std::shared_ptr<prefs::PSSpecifier>& specifier) {
  // Null or non-negate specifiers pass the value through unchanged; for a negate control, true is
  // stored as false and false as true.
  if (specifier && specifier->propertyForKey("negate").boolValue()) {
    return ns::Value(!value.boolValue());
  }
  return value;
}

bool writeSettingDirectly(const std::string& key, const ns::Value& value) {
  // Uses the same writer as the root page, so keys already in the file stay; an unchanged file
  // also counts as success.
  auto result = VexloSettingsWriter::write(ns::Dictionary{{key, value}});
  return result == VexloSettings::Update::Written || result == VexloSettings::Update::Unchanged;
}

void registerVexloSettingsController() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The kit's registration comes first because the page's superclass is the kit's
    // KBMiscSettingsViewController.
    kbkit::registerClasses();
    objc::Class* cls =
        objc::registerClass("VexloSettingsController", "KBMiscSettingsViewController");
    defineMethods(cls);
    // The root page gets the shared decorations without the custom back button, plus the reader
    // that shows the app's own values for keys missing from the file.
    VexloSettingsBundle::defineDecorations(cls, /*customBackButton=*/false);
    VexloSettingsBundle::defineSettingsReader(cls);
    // The factory the Settings app uses to build the page from its class name.
    prefs::registerControllerClass("VexloSettingsController",
                                   [] { return std::make_shared<VexloSettingsController>(); });
  });
}
