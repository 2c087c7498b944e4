#include "platform/uikit/NSIndexSet.h"

#include "platform/uikit/Methods.h"

namespace uikit {

objc::Class* NSMutableIndexSet::staticClass() {
  static objc::Class* cls = detail::classNamed("NSMutableIndexSet");
  return cls;
}

NSMutableIndexSet::NSMutableIndexSet() : objc::Object(staticClass()) {}

std::string NSMutableIndexSet::description() const {
  std::string text = "(";
  for (int64_t index : indexes_) text += (text.size() > 1 ? " " : "") + std::to_string(index);
  return text + ")";
}

namespace {

// A bare instance of the class (made by name, not as this type) answers nothing.
void defineOn(objc::Class* cls, const char* selector, objc::IMP imp) {
  cls->define(selector, [imp](const objc::id& self, std::string_view cmd, const objc::Args& args) {
    if (!detail::selfAs<NSMutableIndexSet>(self)) return ns::Value();
    return imp(self, cmd, args);
  });
}

}  // namespace

void defineIndexSetMethods() {
  objc::registerClass("NSIndexSet", "NSObject");
  objc::Class* cls = objc::registerClass("NSMutableIndexSet", "NSIndexSet");
  using detail::argInteger;
  using detail::selfAs;
  defineOn(cls, "count", [](const objc::id& self, std::string_view, const objc::Args&) {
    return ns::Value(static_cast<int64_t>(selfAs<NSMutableIndexSet>(self)->count()));
  });
  defineOn(cls,
           "containsIndex:", [](const objc::id& self, std::string_view, const objc::Args& args) {
             return ns::Value(selfAs<NSMutableIndexSet>(self)->containsIndex(argInteger(args, 0)));
           });
  defineOn(cls, "addIndex:", [](const objc::id& self, std::string_view, const objc::Args& args) {
    selfAs<NSMutableIndexSet>(self)->addIndex(argInteger(args, 0));
    return ns::Value();
  });
  defineOn(cls, "removeIndex:", [](const objc::id& self, std::string_view, const objc::Args& args) {
    selfAs<NSMutableIndexSet>(self)->removeIndex(argInteger(args, 0));
    return ns::Value();
  });
  defineOn(cls, "removeAllIndexes", [](const objc::id& self, std::string_view, const objc::Args&) {
    selfAs<NSMutableIndexSet>(self)->removeAllIndexes();
    return ns::Value();
  });
  defineOn(cls, "firstIndex", [](const objc::id& self, std::string_view, const objc::Args&) {
    return ns::Value(selfAs<NSMutableIndexSet>(self)->firstIndex());
  });
}

}  // namespace uikit
