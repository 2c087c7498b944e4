// Defining this layer's runtime methods (not part of the public interface).
#pragma once

#include <string>
#include <utility>

#include "platform/runtime/Runtime.h"

namespace ck::detail {

// Defines a method that reads the receiver as the C++ type T. A receiver of the class that was
// made without that type (a bare runtime instance) answers nothing instead of being misread.
template <typename T>
void defineOn(objc::Class* cls, std::string selector, objc::IMP imp) {
  cls->define(
      std::move(selector),
      [imp = std::move(imp)](const objc::id& self, std::string_view cmd, const objc::Args& args) {
        if (!objc::as<T>(self)) return ns::Value();
        return imp(self, cmd, args);
      });
}

}  // namespace ck::detail
