/*
 * Non-template forms of hook and add that take a ready implementation, a table of type encodings
 * for added methods keyed by selector, and an adapter turning a plain function of self into an
 * implementation that ignores its arguments and returns an empty value.
 */
#include "vexlo/VexloHooks.h"

#include "platform/substrate/Hook.h"

namespace vexlo_hooks {

void hook(std::string_view className, std::string_view selector, objc::IMP replacement,
          objc::IMP* original) {
  substrate::MSHookMessageEx(objc::objc_getClass(className), selector, std::move(replacement),
                             original);
}

void add(std::string_view className, std::string_view selector, objc::IMP implementation) {
  objc::class_addMethod(objc::objc_getClass(className), selector, std::move(implementation),
                        typeEncoding(selector));
}

std::string typeEncoding(std::string_view selector) {
  // Known selectors get their exact encoding, for example two BOOLs for setEditingMode:all:. Any
  // other selector ending in a colon is taken as one object argument, and one with no colon as no
  // arguments; both return void.
  if (selector == "handleLoadMoreMessages:newCount:") return "v@:qq";
  if (selector == "setEditingMode:all:") return "v@:BB";
  if (selector == "enableORDisableVexloButton:" || selector == "viewDidDisappear:" ||
      selector == "viewWillAppear:")
    return "v@:B";
  if (selector == "actionSheet:clickedButtonAtIndex:") return "v@:@q";
  if (selector == "vexloButton") return "@@:";
  if (!selector.empty() && selector.back() == ':') return "v@:@";
  return "v@:";
}

objc::IMP action(void (*body)(const objc::id& self)) {
  // The selector and arguments are ignored, and an empty value stands as the result.
  return [body](const objc::id& self, std::string_view, const objc::Args&) {
    body(self);
    return ns::Value();
  };
}

}  // namespace vexlo_hooks
