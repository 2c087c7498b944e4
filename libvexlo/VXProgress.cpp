/*
 * Each thread points at its innermost scope's observer. A scope restores the one before it when
 * destroyed, so scopes must end in reverse order.
 */
#include "libvexlo/VXProgress.h"

namespace {
thread_local VXProgress::Observer* current = nullptr;
}  // namespace

VXProgress::Scope::Scope(Observer observer) : observer_(std::move(observer)), previous_(current) {
  current = &observer_;
}

VXProgress::Scope::~Scope() { current = previous_; }

void VXProgress::report(int64_t done) {
  // An empty observer function is skipped.
  if (current && *current) (*current)(done);
}
