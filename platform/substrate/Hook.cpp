/*
 * Swaps a class's implementation for a selector after checking the class and its method chain, and
 * hands back the displaced implementation through original.
 */
#include "platform/substrate/Hook.h"

#include "platform/foundation/Log.h"

namespace substrate {

void MSHookMessageEx(objc::Class* cls, std::string_view selector, objc::IMP replacement,
                     objc::IMP* original) {
  // Cleared first, so each early return leaves it empty.
  if (original) *original = nullptr;
  if (!cls) {
    ns::log::plain("MS:Error: nil class argument for selector %@", std::string(selector));
    return;
  }
  if (!cls->lookup(selector)) {
    ns::log::plain("MS:Error: message not found [%@ %@]", cls->name(), std::string(selector));
    return;
  }
  objc::IMP previous = objc::replaceMethod(cls, selector, std::move(replacement));
  if (original) *original = std::move(previous);
}

}  // namespace substrate
