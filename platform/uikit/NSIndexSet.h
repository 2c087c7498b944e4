// Index sets: a sorted set of non-negative integers as a runtime object ("NSMutableIndexSet"), as
// the Messages transcript keeps the rows ticked in its editing mode. The runtime messages are
// `count`, `containsIndex:`, `addIndex:`, `removeIndex:`, `removeAllIndexes` and `firstIndex`
// (NSNotFound, -1 here, when empty); C++ code reads and writes the indexes directly.
//
// Main thread only, like the interface objects that hold one.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "platform/runtime/Runtime.h"

namespace uikit {

inline constexpr int64_t kNSNotFound = -1;

class NSMutableIndexSet : public objc::Object {
 public:
  static objc::Class* staticClass();
  NSMutableIndexSet();

  const std::set<int64_t>& indexes() const { return indexes_; }
  size_t count() const { return indexes_.size(); }
  bool containsIndex(int64_t index) const { return indexes_.count(index) > 0; }
  void addIndex(int64_t index) {
    if (index >= 0) indexes_.insert(index);
  }
  void removeIndex(int64_t index) { indexes_.erase(index); }
  void removeAllIndexes() { indexes_.clear(); }
  int64_t firstIndex() const { return indexes_.empty() ? kNSNotFound : *indexes_.begin(); }
  std::string description() const override;

 private:
  std::set<int64_t> indexes_;
};

// Registers the class and its runtime methods (part of registerClasses()).
void defineIndexSetMethods();

}  // namespace uikit
