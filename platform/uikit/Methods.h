// Helpers for this layer's runtime method definitions (not part of the public interface).
#pragma once

#include <memory>
#include <string_view>

#include "platform/runtime/Runtime.h"
#include "platform/uikit/UIKit.h"

namespace uikit::detail {

// The class of that name, after this layer's classes are registered.
objc::Class* classNamed(std::string_view name);

template <typename T>
std::shared_ptr<T> selfAs(const objc::id& self) {
  return std::dynamic_pointer_cast<T>(self);
}

inline const ns::Value& arg(const objc::Args& args, size_t index) {
  static const ns::Value none;
  return index < args.size() ? args[index] : none;
}
inline bool argBool(const objc::Args& args, size_t index) { return arg(args, index).boolValue(); }
inline int64_t argInteger(const objc::Args& args, size_t index) {
  return arg(args, index).integerValue();
}
inline objc::id argObject(const objc::Args& args, size_t index) {
  return objc::asObject(arg(args, index));
}
template <typename T>
std::shared_ptr<T> argAs(const objc::Args& args, size_t index) {
  return objc::as<T>(arg(args, index));
}

// A method that does nothing and answers null: the base classes' empty hooks.
inline ns::Value nothing(const objc::id&, std::string_view, const objc::Args&) { return {}; }

// Runs now, or on the main queue's next turn when animated, as an animation would end.
void afterAnimation(bool animated, std::function<void()> work);

}  // namespace uikit::detail
