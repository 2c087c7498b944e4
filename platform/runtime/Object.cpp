/*
 * Creates the root class and implements the base object: lookups by class name, the default
 * description, per-object associated values, and blocks. Objects constructed without a class fall
 * back to the root class, and blocks are instances of it. Associated values live in two maps, one
 * by address and one by name, behind a single per-object lock.
 */
#include <cstdio>

#include "platform/runtime/ClassTable.h"

namespace objc {

Class* rootClass() {
  static Class* root = [] {
    // Registered through the table directly, because the free registerClass calls rootClass and
    // would re-enter this initializer; the empty superclass name makes it a root class.
    Class* cls = ClassTable::shared().registerClass("NSObject", "");
    cls->define("description", [](const id& self, std::string_view, const Args&) {
      return ns::Value(self->description());
    });
    cls->define("class", [](const id& self, std::string_view, const Args&) {
      return ns::Value(self->className());
    });
    return cls;
  }();
  return root;
}

// A null class falls back to the root class.
Object::Object(Class* isa) : isa_(isa ? isa : rootClass()) {}
Object::~Object() = default;

bool Object::isKindOfClass(std::string_view className) const {
  // An unknown name gives a null class, which the other overload treats as false.
  return isKindOfClass(objc_getClass(className));
}

bool Object::respondsToSelector(std::string_view selector) const {
  // True when any class of the chain has the selector.
  return static_cast<bool>(isa_->lookup(selector));
}

std::string Object::description() const {
  char address[32];
  // %p prints the object's address.
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return "<" + className() + ": " + address + ">";
}

void Object::setAssociated(const void* key, ns::Value value) {
  std::lock_guard lock(associatedLock_);
  // Setting null removes the entry, so associated() then answers null, just as for a key never
  // set.
  if (value.isNull()) {
    associatedByAddress_.erase(key);
  } else {
    associatedByAddress_[key] = std::move(value);
  }
}

ns::Value Object::associated(const void* key) const {
  std::lock_guard lock(associatedLock_);
  auto found = associatedByAddress_.find(key);
  return found == associatedByAddress_.end() ? ns::Value() : found->second;
}

void Object::setAssociated(const std::string& key, ns::Value value) {
  std::lock_guard lock(associatedLock_);
  if (value.isNull()) {
    associatedByName_.erase(key);
  } else {
    associatedByName_[key] = std::move(value);
  }
}

ns::Value Object::associated(const std::string& key) const {
  std::lock_guard lock(associatedLock_);
  auto found = associatedByName_.find(key);
  return found == associatedByName_.end() ? ns::Value() : found->second;
}

id createInstance(Class* cls) { return std::make_shared<Object>(cls); }

// A Value holding something other than an Object gives none.
id asObject(const ns::Value& value) { return std::dynamic_pointer_cast<Object>(value.object()); }

Block::Block(Function function) : Object(rootClass()), function_(std::move(function)) {}

ns::Value makeBlock(Block::Function function) {
  return box(std::make_shared<Block>(std::move(function)));
}

ns::Value callBlock(const ns::Value& block, const Args& args) {
  // A Value that is not a block yields null and calls nothing.
  auto callable = as<Block>(block);
  return callable ? (*callable)(args) : ns::Value();
}

}  // namespace objc
