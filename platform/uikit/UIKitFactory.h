// Making an object of a class known only by name, as the platform's NSClassFromString(name).new
// does: the layer or module that defines a host class registers how to make one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/runtime/Runtime.h"

namespace uikit {

using Factory = std::function<objc::id()>;
// Replaces any factory of that class name. Thread-safe.
void registerFactory(std::string className, Factory factory);
// A new object of the class, or none when nobody registered a factory for it.
objc::id instantiate(std::string_view className);

}  // namespace uikit
