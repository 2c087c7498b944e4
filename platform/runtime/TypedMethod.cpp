// Registering typed methods: the selector's argument count is checked against the function's
// before anything changes.
#include "platform/runtime/TypedMethod.h"

#include "platform/foundation/Log.h"

namespace objc {

namespace detail {

// A null receiver is printed as nil, so misfits on none still log a line.
void logMisfit(const id& self, std::string_view selector, const std::string& problem) {
  ns::log::plain("objc: -[%@ %@]: %@", self ? self->className() : std::string("nil"),
                 std::string(selector), problem);
}

// argumentCount counts colons: "setEditing:animated:" takes 2, so a function reading 1 argument is
// logged and refused.
bool fitsSelector(const Class* cls, std::string_view selector, size_t arguments,
                  std::string_view what) {
  if (argumentCount(selector) == arguments) return true;
  ns::log::plain("objc: -[%@ %@] not %@: the selector takes %@ arguments, the function %@",
                 cls ? cls->name() : std::string("nil"), std::string(selector), std::string(what),
                 static_cast<int64_t>(argumentCount(selector)), static_cast<int64_t>(arguments));
  return false;
}

}  // namespace detail

// The count is checked before define, so a refused method leaves the class untouched; define
// replaces any existing own method.
bool defineMethod(Class* cls, std::string_view selector, TypedMethod method) {
  if (!cls || !detail::fitsSelector(cls, selector, method.arguments, "defined")) return false;
  cls->define(std::string(selector), std::move(method.imp), std::move(method.types));
  return true;
}

// After the count check, class_addMethod still refuses to replace the class's own method and
// answers false.
bool addMethod(Class* cls, std::string_view selector, TypedMethod method) {
  if (!cls || !detail::fitsSelector(cls, selector, method.arguments, "added")) return false;
  return class_addMethod(cls, selector, std::move(method.imp), method.types);
}

}  // namespace objc
