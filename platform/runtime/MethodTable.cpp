// Method tables: lookup through the class chain, host definitions, and the addition and
// replacement rules that loaded code relies on.
#include <mutex>

#include "platform/runtime/ClassTable.h"

namespace objc {

// A class counts as a subclass of itself.
bool Class::isSubclassOf(const Class* other) const {
  for (const Class* c = this; c; c = c->superclass_) {
    if (c == other) return true;
  }
  return false;
}

// Walks up from this class, so the nearest definition wins; the shared lock lets lookups run
// together and keeps additions and replacements out.
IMP Class::lookup(std::string_view selector) const {
  std::shared_lock lock(ClassTable::shared().methodLock());
  const std::string key(selector);
  for (const Class* c = this; c; c = c->superclass_) {
    if (auto found = c->methods_.find(key); found != c->methods_.end()) return found->second.imp;
  }
  return {};
}

bool Class::hasOwnMethod(std::string_view selector) const {
  std::shared_lock lock(ClassTable::shared().methodLock());
  return methods_.count(std::string(selector)) > 0;
}

std::vector<std::string> Class::ownSelectors() const {
  std::shared_lock lock(ClassTable::shared().methodLock());
  std::vector<std::string> selectors;
  for (const auto& [selector, method] : methods_) selectors.push_back(selector);
  return selectors;
}

// Overwrites any own method, and unlike class_addMethod and replaceMethod it records no change.
void Class::define(std::string selector, IMP imp, std::string types) {
  std::unique_lock lock(ClassTable::shared().methodLock());
  methods_[std::move(selector)] = Method{std::move(imp), std::move(types)};
}

bool class_addMethod(Class* cls, std::string_view selector, IMP imp, std::string_view types) {
  if (!cls || selector.empty() || !imp) return false;
  {
    std::unique_lock lock(ClassTable::shared().methodLock());
    // try_emplace leaves an existing own method untouched, so a second addition under the same
    // selector fails.
    auto [where, added] =
        cls->methods_.try_emplace(std::string(selector), Class::Method{imp, std::string(types)});
    if (!added) return false;
  }
  // Recorded after the method lock is released, so the method lock and the change log's lock are
  // never held together.
  ClassTable::shared().recordChange(
      {cls->name(), std::string(selector), MethodChange::Kind::Added});
  return true;
}

IMP replaceMethod(Class* cls, std::string_view selector, IMP imp) {
  if (!cls || !imp) return {};
  IMP previous;
  {
    std::unique_lock lock(ClassTable::shared().methodLock());
    const std::string key(selector);
    // An own method is answered as it stood at the moment of replacement.
    if (auto own = cls->methods_.find(key); own != cls->methods_.end()) {
      previous = own->second.imp;
    } else if (Class* superclass = cls->superclass_) {
      // An inherited method is found again at each call, so a later change of the superclass's
      // method still reaches callers of this class's previous implementation.
      previous = [superclass, key](const id& self, std::string_view cmd, const Args& args) {
        IMP inherited = superclass->lookup(key);
        return inherited ? inherited(self, cmd, args) : ns::Value();
      };
    }
    // Creates the entry when the class had no method of its own; a new entry gets the default
    // "v@:" types.
    auto& method = cls->methods_[key];
    if (method.types.empty()) method.types = "v@:";
    method.imp = std::move(imp);
  }
  ClassTable::shared().recordChange(
      {cls->name(), std::string(selector), MethodChange::Kind::Replaced});
  // Empty when the class had no own method and no superclass.
  return previous;
}

// Only the class's own method counts; an inherited one gives an empty string.
std::string methodTypes(const Class* cls, std::string_view selector) {
  if (!cls) return {};
  std::shared_lock lock(ClassTable::shared().methodLock());
  auto found = cls->methods_.find(std::string(selector));
  return found == cls->methods_.end() ? std::string() : found->second.types;
}

}  // namespace objc
