// The Settings app's Preferences framework: list controllers of specifiers, their cells, and the
// settings bundles that packages install under /System/Library/PreferenceBundles.
//
// Like the interface classes they build on, these are runtime classes: a page's "specifiers",
// "setPreferenceValue:specifier:", "readPreferenceValue:" and the cells'
// "refreshCellContentsWithSpecifier:" are runtime methods that subclasses override.
// Main thread only, except registerClasses().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/Runtime.h"

namespace prefs {

class PSListController;
class PSSpecifier;
class PSTableCell;

// Registers this layer's classes (and the interface classes). Idempotent and thread-safe.
void registerClasses();

// Controllers and cells of classes known by name (a page definition's "detail" and "cellClass",
// a pane's controller): the code that defines the class registers how to make one.
using ControllerFactory = std::function<std::shared_ptr<PSListController>()>;
using CellFactory =
    std::function<std::shared_ptr<PSTableCell>(const std::shared_ptr<PSSpecifier>&)>;
void registerControllerClass(std::string className, ControllerFactory factory);
void registerCellClass(std::string className, CellFactory factory);
// A new object of that class, or none when no factory is registered.
std::shared_ptr<PSListController> makeController(std::string_view className);
std::shared_ptr<PSTableCell> makeCell(std::string_view className,
                                      const std::shared_ptr<PSSpecifier>& specifier);

// The device folder of the settings bundle of that name: "/System/Library/PreferenceBundles/
// NAME.bundle".
std::string preferenceBundlePath(const std::string& bundleName);
// Loads the bundle's executable (Info.plist's CFBundleExecutable, else the bundle's name) into
// the process, once; its load-time constructors register its classes. Only a trusted module loads
// (see platform/foundation/LoadableModule.h); another is logged and refused. False with *error
// (one line) when it cannot be loaded; a later call tries again.
bool loadPreferenceBundle(const std::string& bundleName, std::string* error = nullptr);

namespace detail {
objc::Class* classNamed(std::string_view name);
}

}  // namespace prefs
