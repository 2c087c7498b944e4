/*
 * Holds the Preferences layer's process-wide state: one-time registration of its runtime classes
 * and methods, the name-to-factory tables behind makeController and makeCell, and the set of
 * settings bundles already loaded. Registration runs under a once flag, and classNamed triggers
 * it, so any staticClass() call may come first. The tables and the loaded set share one mutex.
 * Factories are copied out under it and run after it is released, and a bundle enters the loaded
 * set only after its module loads.
 */
#include "platform/preferences/Preferences.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/LoadableModule.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/preferences/PSEditableListController.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSListItemsController.h"
#include "platform/uikit/UIKit.h"

namespace prefs {

namespace detail {
void defineSpecifierMethods();
}

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, ControllerFactory, std::less<>> controllers;  // guarded by lock
  std::map<std::string, CellFactory, std::less<>> cells;              // guarded by lock
  std::set<std::string> loadedBundles;                                // guarded by lock
};
Registry& registry() {
  static Registry* r = new Registry();  // never destroyed
  return *r;
}

}  // namespace

void registerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    uikit::registerClasses();
    // Each superclass is listed before its subclasses, so PSTableCell exists when
    // PSSwitchTableCell registers, and PSListController exists before its two subclasses. Methods
    // are defined only after every class exists.
    constexpr std::pair<const char*, const char*> kClasses[] = {
        {"PSSpecifier", "NSObject"},
        {"PSTableCell", "UITableViewCell"},
        {"PSSwitchTableCell", "PSTableCell"},
        {"PSListController", "UITableViewController"},
        {"PSEditableListController", "PSListController"},
        {"PSListItemsController", "PSListController"},
    };
    for (const auto& [name, superclass] : kClasses) objc::registerClass(name, superclass);
    // These definers look classes up with objc_getClass; going through classNamed here would
    // re-enter the once flag that is still running.
    detail::defineSpecifierMethods();
    defineCellMethods();
    defineListMethods();
    defineEditableListMethods();
    defineListItemsMethods();
  });
}

namespace detail {
objc::Class* classNamed(std::string_view name) {
  registerClasses();
  return objc::objc_getClass(name);
}
}  // namespace detail

void registerControllerClass(std::string className, ControllerFactory factory) {
  std::lock_guard guard(registry().lock);
  registry().controllers[std::move(className)] = std::move(factory);
}

void registerCellClass(std::string className, CellFactory factory) {
  std::lock_guard guard(registry().lock);
  registry().cells[std::move(className)] = std::move(factory);
}

std::shared_ptr<PSListController> makeController(std::string_view className) {
  ControllerFactory factory;
  {
    std::lock_guard guard(registry().lock);
    auto found = registry().controllers.find(className);
    if (found == registry().controllers.end()) return nullptr;
    // The factory is copied and called after the lock is released, so a factory that registers
    // classes or makes other controllers does not block on the same non-recursive mutex.
    factory = found->second;
  }
  // A registered but empty factory also yields null.
  return factory ? factory() : nullptr;
}

std::shared_ptr<PSTableCell> makeCell(std::string_view className,
                                      const std::shared_ptr<PSSpecifier>& specifier) {
  CellFactory factory;
  {
    std::lock_guard guard(registry().lock);
    auto found = registry().cells.find(className);
    if (found == registry().cells.end()) return nullptr;
    factory = found->second;
  }
  return factory ? factory(specifier) : nullptr;
}

std::string preferenceBundlePath(const std::string& bundleName) {
  return "/System/Library/PreferenceBundles/" + bundleName + ".bundle";
}

bool loadPreferenceBundle(const std::string& bundleName, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  // A name must be a single path component: "Foo" passes, while "", "../Foo" and ".." are refused
  // before any path is built.
  if (bundleName.empty() || bundleName.find('/') != std::string::npos || bundleName == "..") {
    return fail("'" + bundleName + "' is not a settings bundle name");
  }
  {
    std::lock_guard guard(registry().lock);
    if (registry().loadedBundles.count(bundleName)) return true;
  }
  registerClasses();
  const std::string folder = preferenceBundlePath(bundleName);
  std::string executable = bundleName;
  if (auto info =
          ns::PropertyList::readDictionary(ns::appendingPathComponent(folder, "Info.plist"))) {
    // Only a non-empty string without '/' replaces the default. A bundle named "Foo" with no
    // usable entry therefore loads "/System/Library/PreferenceBundles/Foo.bundle/Foo".
    if (const ns::Value* name = info->get("CFBundleExecutable");
        name && name->string() && !name->string()->empty() &&
        name->string()->find('/') == std::string::npos) {
      executable = *name->string();
    }
  }
  const std::string module = ns::appendingPathComponent(folder, executable);
  // A missing module is reported without attempting a load.
  if (!ns::FileManager::defaultManager().resolvedHostPath(module)) {
    return fail("the settings bundle " + bundleName + " is not installed");
  }
  // The bundle stays loaded for the life of the process, as on the phone; only a trusted one
  // loads at all.
  std::string why;
  switch (ns::loadModule(module, &why)) {
    case ns::ModuleLoading::Loaded:
      break;
    case ns::ModuleLoading::Untrusted:
      ns::log::plain("Preferences: skipped the settings bundle %@: %@", bundleName, why);
      return fail("the settings bundle " + bundleName + " is not trusted: " + why);
    case ns::ModuleLoading::Failed:
      return fail("cannot load the settings bundle " + bundleName + ": " + why);
  }
  // Only a successful load is recorded, so both refusals leave the name out and a later call tries
  // again. The untrusted case is also logged; a failed load is reported only through *error.
  std::lock_guard guard(registry().lock);
  registry().loadedBundles.insert(bundleName);
  return true;
}

}  // namespace prefs
