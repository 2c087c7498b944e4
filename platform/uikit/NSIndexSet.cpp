/*
 * Registers NSIndexSet and NSMutableIndexSet with the runtime, binds each runtime message to the
 * matching C++ member of NSMutableIndexSet, and gives the set its description text. The class
 * lookup and the method table both depend on defineIndexSetMethods having run first.
 */
#include "platform/uikit/NSIndexSet.h"

#include "platform/uikit/Methods.h"

namespace uikit {

objc::Class* NSMutableIndexSet::staticClass() {
  // The lookup runs once, on the first call, so it must not happen before defineIndexSetMethods
  // has registered the class.
  static objc::Class* cls = detail::classNamed("NSMutableIndexSet");
  return cls;
}

NSMutableIndexSet::NSMutableIndexSet() : objc::Object(staticClass()) {}

std::string NSMutableIndexSet::description() const {
  std::string text = "(";
  // Once the text holds more than the opening "(", each later index gets a leading space. Example:
  // indexes {2, 5, 9} give "(2 5 9)", and an empty set gives "()".
  for (int64_t index : indexes_) text += (text.size() > 1 ? " " : "") + std::to_string(index);
  return text + ")";
}

void defineIndexSetMethods() {
  using objc::defineMethod;
  // A bare instance of the class (made by name, not as this type) answers nothing.
  using Self = std::shared_ptr<NSMutableIndexSet>;
  // NSIndexSet is registered first because NSMutableIndexSet names it as its superclass on the
  // next line.
  objc::registerClass("NSIndexSet", "NSObject");
  objc::Class* cls = objc::registerClass("NSMutableIndexSet", "NSIndexSet");
  defineMethod(cls, "count", [](const Self& me) { return static_cast<int64_t>(me->count()); });
  defineMethod(cls, "containsIndex:", [](const Self& me, int64_t index) {
    return me->containsIndex(index);
  });
  defineMethod(cls, "addIndex:", [](const Self& me, int64_t index) { me->addIndex(index); });
  defineMethod(cls, "removeIndex:", [](const Self& me, int64_t index) { me->removeIndex(index); });
  defineMethod(cls, "removeAllIndexes", [](const Self& me) { me->removeAllIndexes(); });
  defineMethod(cls, "firstIndex", [](const Self& me) { return me->firstIndex(); });
}

}  // namespace uikit
