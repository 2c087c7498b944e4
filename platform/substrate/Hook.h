// The hooking service that loaded modules use to change host classes.
#pragma once

#include <string_view>

#include "platform/runtime/Runtime.h"

namespace substrate {

// From now on a message with the selector to an instance of the class (or of a subclass that
// does not define the selector itself) runs `replacement`. `*original`, when given, receives the
// implementation that ran before, which the replacement may call with the same arguments; an
// inherited method becomes the class's own. Hooks stack: a second hook's original is the first
// hook's replacement. A missing class, or a selector that no class of its chain has, changes
// nothing (logged) and leaves `*original` empty.
void MSHookMessageEx(objc::Class* cls, std::string_view selector, objc::IMP replacement,
                     objc::IMP* original);

}  // namespace substrate
