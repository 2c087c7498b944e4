// The process's classes by name and the one lock that guards every class's method table.
#pragma once

#include <shared_mutex>

#include "platform/runtime/Runtime.h"

namespace objc {

class ClassTable {
 public:
  static ClassTable& shared();

  Class* registerClass(std::string_view name, std::string_view superclassName);
  Class* find(std::string_view name) const;

  // Readers of method tables take it shared; definitions, additions and replacements exclusive.
  std::shared_mutex& methodLock() { return methodLock_; }
  void recordChange(MethodChange change);
  std::vector<MethodChange> changes() const;

 private:
  ClassTable() = default;
  mutable std::shared_mutex classesLock_;
  std::unordered_map<std::string, Class*> classes_;  // guarded by classesLock_; never freed
  std::shared_mutex methodLock_;
  mutable std::mutex changesLock_;
  std::vector<MethodChange> changes_;  // guarded by changesLock_
};

}  // namespace objc
