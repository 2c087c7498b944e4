/*
 * Gives a settings page an Edit/Done button and row deletion on top of the plain list page.
 * updateEditButton rebuilds the navigation item's right items: it drops any button whose action is
 * editButtonTapped and, unless hidden, adds a fresh Edit or Done button that matches isEditing.
 * viewWillAppear and each tap call it, so the label follows the editing state. Both a swipe commit
 * and a direct deleteSpecifier call send performDeletionActionForSpecifier: through the runtime,
 * so a subclass's definition can refuse, and the specifier leaves the cached list only when the
 * answer is yes.
 */
#include "platform/preferences/PSEditableListController.h"

#include "platform/preferences/Preferences.h"
#include "platform/preferences/Selectors.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UIBarButtonItem.h"

namespace prefs {

objc::Class* PSEditableListController::staticClass() {
  static objc::Class* cls = detail::classNamed("PSEditableListController");
  return cls;
}

// A null class falls back to this class, so runtime subclasses pass their own registered class.
PSEditableListController::PSEditableListController(objc::Class* cls)
    : PSListController(cls ? cls : staticClass()) {}

void PSEditableListController::setEditingButtonHidden(bool hidden, bool) {
  editButtonHidden_ = hidden;
  // Editing is left before the button disappears, so rows are not left in edit mode with no
  // control to end it.
  if (hidden && isEditing()) setEditing(false, false);
  updateEditButton();
}

void PSEditableListController::updateEditButton() {
  auto item = navigationItem();
  uikit::BarItems items;
  for (const auto& existing : item->rightBarButtonItems()) {
    // Old edit buttons are recognized by their action, so repeated calls never stack duplicates,
    // while other right items keep their order.
    if (existing->action() != sel::editButtonTapped) items.push_back(existing);
  }
  if (!editButtonHidden_) {
    auto button = uikit::UIBarButtonItem::withSystemItem(
        isEditing() ? uikit::UIBarButtonSystemItem::Done : uikit::UIBarButtonSystemItem::Edit,
        self(), sel::editButtonTapped);
    items.insert(items.begin(), button);
  }
  item->setRightBarButtonItems(items);
}

bool PSEditableListController::deleteSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
  // indexOfSpecifier builds the list if needed; a null specifier or one not in the list is refused
  // before the page is asked.
  if (!specifier || indexOfSpecifier(specifier) < 0) return false;
  // Sent through the runtime so a subclass's definition decides; the base definition below always
  // answers yes.
  if (!objc::sendBool(self(), sel::performDeletionActionForSpecifier, {objc::box(specifier)})) {
    return false;
  }
  // By the specifier itself: the page may have removed other entries (a group) meanwhile.
  removeSpecifier(specifier, true);
  return true;
}

void defineEditableListMethods() {
  using objc::defineMethod;
  using uikit::IndexPath;
  using Specifier = std::shared_ptr<PSSpecifier>;
  using Table = objc::id;
  using List = std::shared_ptr<PSEditableListController>;
  objc::Class* editable = objc::objc_getClass("PSEditableListController");
  defineMethod(editable, sel::performDeletionActionForSpecifier,
               [](const objc::id&, const Specifier&) { return true; });
  defineMethod(editable, uikit::sel::viewWillAppear, [](const List& me, bool animated) {
    objc::sendSuper(me, objc::objc_getClass("PSEditableListController"), uikit::sel::viewWillAppear,
                    {animated});
    me->updateEditButton();
  });
  defineMethod(editable, sel::editButtonTapped, [](const List& me, const objc::id& /*sender*/) {
    me->setEditing(!me->isEditing(), true);
    me->updateEditButton();
  });
  defineMethod(editable, uikit::sel::tableViewCanEditRowAtIndexPath,
               [](const List& me, const Table&, IndexPath path) {
                 return me->specifierAtIndexPath(path) != nullptr;
               });
  defineMethod(editable, uikit::sel::tableViewCommitEditingStyleForRowAtIndexPath,
               [](const List& me, const Table&, int64_t /*style*/, IndexPath path) {
                 // The style is not checked, so any commit deletes; an index path with no
                 // specifier gives null, which deleteSpecifier refuses.
                 me->deleteSpecifier(me->specifierAtIndexPath(path));
               });
}

}  // namespace prefs
