#include "Preferences/VXMessagesSettingsController.h"

#include <mutex>

#include "Preferences/VexloSettingsBundle.h"
#include "libvexlo/VexloSettings.h"
#include "platform/preferences/Preferences.h"

namespace {

using prefs::PSSpecifier;
using prefs::Specifiers;

constexpr const char* kFileName = "Messages";

std::shared_ptr<VXMessagesSettingsController> page(const objc::id& self) {
  return std::dynamic_pointer_cast<VXMessagesSettingsController>(self);
}

const ns::Value& arg(const objc::Args& args, size_t index) {
  static const ns::Value none;
  return index < args.size() ? args[index] : none;
}

// The entries that follow the Messages switch: positions 2 to count - 2.
void hideFollowers(Specifiers& specifiers) {
  if (specifiers.size() < 4) return;
  for (size_t i = specifiers.size() - 2; i >= 2; --i) {
    specifiers.erase(specifiers.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void defineMethods(objc::Class* cls) {
  cls->define("specifiersFileName", [](const objc::id&, std::string_view, const objc::Args&) {
    return ns::Value(kFileName);
  });
  cls->define("specifiers", [](const objc::id& self, std::string_view, const objc::Args&) {
    auto me = page(self);
    if (!me) return ns::Value();
    if (!me->cachedSpecifiers()) {
      const ns::Value name = objc::send(self, "specifiersFileName");
      Specifiers all =
          me->loadSpecifiersFromPlistName(name.string() ? *name.string() : kFileName, self);
      if (!VexloSettings::sharedSettings().isVexloEnabledMessages()) hideFollowers(all);
      me->setSpecifiers(std::move(all));
    }
    ns::Array array;
    for (const auto& specifier : *me->cachedSpecifiers()) array.push_back(objc::box(specifier));
    return ns::Value(array);
  });
  cls->define("messagesAppEnabledOrDisabled:specifier:",
              [](const objc::id& self, std::string_view, const objc::Args& args) {
                auto me = page(self);
                if (!me) return ns::Value();
                objc::send(self, "setPreferenceValue:specifier:", args);
                // The page's own process follows the switch at once.
                VexloSettings::sharedSettings().loadSettings();
                if (!me->cachedSpecifiers()) return ns::Value();
                const size_t current = me->cachedSpecifiers()->size();
                if (arg(args, 0).boolValue()) {
                  Specifiers all = me->loadSpecifiersFromPlistName(kFileName, self);
                  // Only into the short list, so that no entry shows twice.
                  if (all.size() >= 4 && current == 3) {
                    for (size_t i = 2; i <= all.size() - 2; ++i)
                      me->insertSpecifier(all[i], i, true);
                  }
                } else if (current >= 4) {
                  for (size_t i = current - 2; i >= 2; --i) me->removeSpecifierAtIndex(i, true);
                }
                return ns::Value();
              });
  cls->define("mainSettingsController",
              [](const objc::id& self, std::string_view, const objc::Args&) {
                auto me = page(self);
                return me ? objc::box(me->mainSettingsController()) : ns::Value();
              });
  cls->define("setPreferenceValue:specifier:",
              [](const objc::id& self, std::string_view, const objc::Args& args) {
                auto me = page(self);
                auto specifier = objc::as<PSSpecifier>(arg(args, 1));
                ns::Value value = storedValue(arg(args, 0), specifier);
                if (me && specifier && !specifier->key().empty()) {
                  auto main = me->mainSettingsController();
                  if (main && main->respondsToSelector("updateSettingsDict:forKey:")) {
                    objc::send(main, "updateSettingsDict:forKey:", {value, specifier->key()});
                  } else {
                    // Opened without the root page: the change still reaches the file.
                    writeSettingDirectly(specifier->key(), value);
                  }
                }
                return objc::sendSuper(self, VXMessagesSettingsController::staticClass(),
                                       "setPreferenceValue:specifier:", {value, arg(args, 1)});
              });
  cls->define("viewWillAppear:",
              [](const objc::id& self, std::string_view, const objc::Args& args) {
                if (auto me = page(self)) {
                  me->clearCache();
                  me->reload();
                }
                return objc::sendSuper(self, VXMessagesSettingsController::staticClass(),
                                       "viewWillAppear:", args);
              });
  cls->define("viewDidUnload", [](const objc::id& self, std::string_view, const objc::Args& args) {
    // The page observes nothing on the default centre, so there is nothing to remove.
    return objc::sendSuper(self, VXMessagesSettingsController::staticClass(), "viewDidUnload",
                           args);
  });
}

}  // namespace

objc::Class* VXMessagesSettingsController::staticClass() {
  static objc::Class* cls = [] {
    registerVXMessagesSettingsController();
    return objc::objc_getClass("VXMessagesSettingsController");
  }();
  return cls;
}

VXMessagesSettingsController::VXMessagesSettingsController()
    : kbkit::KBMiscSettingsViewController(staticClass()) {
  setBundlePath(VexloSettingsBundle::bundlePath());
}

std::shared_ptr<VexloSettingsController> VXMessagesSettingsController::mainSettingsController()
    const {
  for (auto controller = parentController(); controller;
       controller = controller->parentController()) {
    if (auto main = std::dynamic_pointer_cast<VexloSettingsController>(controller)) return main;
  }
  return nullptr;
}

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
