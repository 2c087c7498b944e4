/*
 * Keeps the process's classes by name and the log of methods added or replaced through the
 * runtime. Registration checks the superclass under a shared read before it takes the exclusive
 * lock. The free functions make sure the root class exists before any registration or lookup.
 */
#include "platform/runtime/ClassTable.h"

#include "platform/foundation/Log.h"

namespace objc {

ClassTable& ClassTable::shared() {
  static ClassTable* table = new ClassTable();  // never destroyed: classes outlive every object
  return *table;
}

Class* ClassTable::registerClass(std::string_view name, std::string_view superclassName) {
  // An empty name registers nothing.
  if (name.empty()) return nullptr;
  Class* superclass = nullptr;
  if (!superclassName.empty()) {
    // Looked up before the exclusive lock is taken: find takes the same lock shared, and that lock
    // is not reentrant.
    superclass = find(superclassName);
    if (!superclass) {
      ns::log::plain("objc: cannot register %@: no superclass %@", std::string(name),
                     std::string(superclassName));
      return nullptr;
    }
  }
  std::unique_lock lock(classesLock_);
  if (auto found = classes_.find(std::string(name)); found != classes_.end()) {
    // Registering the same name with the same superclass again answers the existing class, so
    // repeated setup does no harm.
    if (found->second->superclass() == superclass) return found->second;
    ns::log::plain("objc: class %@ is already registered with another superclass",
                   std::string(name));
    return nullptr;
  }
  Class* cls = new Class(std::string(name), superclass);
  classes_.emplace(std::string(name), cls);
  return cls;
}

Class* ClassTable::find(std::string_view name) const {
  std::shared_lock lock(classesLock_);
  auto found = classes_.find(std::string(name));
  return found == classes_.end() ? nullptr : found->second;
}

void ClassTable::recordChange(MethodChange change) {
  std::lock_guard lock(changesLock_);
  changes_.push_back(std::move(change));
}

std::vector<MethodChange> ClassTable::changes() const {
  std::lock_guard lock(changesLock_);
  // Returns a copy, so callers read the log without holding the lock.
  return changes_;
}

Class* registerClass(std::string_view name, std::string_view superclassName) {
  // Creates NSObject first, so a class that names it as its superclass finds it.
  rootClass();
  return ClassTable::shared().registerClass(name, superclassName);
}

Class* objc_getClass(std::string_view name) {
  rootClass();
  return ClassTable::shared().find(name);
}

std::vector<MethodChange> methodChanges() { return ClassTable::shared().changes(); }

}  // namespace objc
