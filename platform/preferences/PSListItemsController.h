#pragma once

#include <memory>

#include "platform/preferences/PSListController.h"

namespace prefs {

// The page of a link list: one row per valid title, a check mark on the current value; a tap
// sets the value through the list's specifier and moves the check mark.
class PSListItemsController : public PSListController {
 public:
  static objc::Class* staticClass();
  explicit PSListItemsController(std::shared_ptr<PSSpecifier> list);
};

// Defines the class's runtime methods (once, with the other Preferences classes).
void defineListItemsMethods();

}  // namespace prefs
