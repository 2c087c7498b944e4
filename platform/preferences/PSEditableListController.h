#pragma once

#include <memory>

#include "platform/preferences/PSListController.h"

namespace prefs {

// A page that lists its specifiers for deletion: an Edit button on the right of its navigation
// item enters editing, and deleting a row asks "performDeletionActionForSpecifier:" (a runtime
// method; the base answers yes) before the specifier is removed.
class PSEditableListController : public PSListController {
 public:
  static objc::Class* staticClass();
  explicit PSEditableListController(objc::Class* cls = nullptr);
  void setEditingButtonHidden(bool hidden, bool animated);
  bool editingButtonHidden() const { return editButtonHidden_; }
  // The specifier's row is deleted as a swipe does; false when the page refused.
  bool deleteSpecifier(const std::shared_ptr<PSSpecifier>& specifier);

 protected:
  friend void defineEditableListMethods();
  void updateEditButton();

 private:
  bool editButtonHidden_ = false;
};

// Defines the class's runtime methods (once, with the other Preferences classes).
void defineEditableListMethods();

}  // namespace prefs
