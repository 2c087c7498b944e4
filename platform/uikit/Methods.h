// Helpers for this layer's runtime method definitions (not part of the public interface).
#pragma once

#include <memory>
#include <string_view>

#include "platform/runtime/Runtime.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/UIKit.h"

namespace uikit::detail {

// The class of that name, after this layer's classes are registered.
objc::Class* classNamed(std::string_view name);

template <typename T>
std::shared_ptr<T> selfAs(const objc::id& self) {
  return std::dynamic_pointer_cast<T>(self);
}

// Runs now, or on the main queue's next turn when animated, as an animation would end.
void afterAnimation(bool animated, std::function<void()> work);

}  // namespace uikit::detail
