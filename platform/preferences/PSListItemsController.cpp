/*
 * Builds the page a link-list specifier opens: an empty-named group followed by one row per title,
 * each row a button whose action is listItemSelected. The runtime "specifiers" method pairs
 * validTitles with validValues by position and builds the list only when the cache is empty.
 * Choosing a row writes the row's value with setValue on the list specifier and refreshes that
 * specifier's row on the parent page. It then clears and rebuilds this page so the check mark
 * follows the new value.
 */
#include "platform/preferences/PSListItemsController.h"

#include "platform/preferences/PSTableCell.h"
#include "platform/preferences/Preferences.h"
#include "platform/preferences/Selectors.h"
#include "platform/runtime/TypedMethod.h"

namespace prefs {

objc::Class* PSListItemsController::staticClass() {
  static objc::Class* cls = detail::classNamed("PSListItemsController");
  return cls;
}

// Always uses this class, so the opened page is never a runtime subclass.
PSListItemsController::PSListItemsController(std::shared_ptr<PSSpecifier> list)
    : PSListController(staticClass()) {
  setSpecifier(std::move(list));
}

void defineListItemsMethods() {
  using Self = std::shared_ptr<PSListItemsController>;
  objc::Class* cls = objc::objc_getClass("PSListItemsController");
  objc::defineMethod(cls, sel::specifiers, [](const Self& me) {
    if (!me->cachedSpecifiers()) {
      Specifiers items;
      const auto& list = me->specifier();
      const ns::Value titlesValue = list ? list->propertyForKey("validTitles") : ns::Value();
      const ns::Value valuesValue = list ? list->propertyForKey("validValues") : ns::Value();
      const ns::Array* titles = titlesValue.array();
      const ns::Array* values = valuesValue.array();
      items.push_back(PSSpecifier::groupSpecifierWithName(""));
      // Pairing stops at the shorter array: 2 titles and 3 values give 2 rows. If either array is
      // missing, only the group is built.
      for (size_t i = 0; titles && values && i < titles->size() && i < values->size(); ++i) {
        auto item = PSSpecifier::preferenceSpecifierNamed(
            (*titles)[i].string() ? *(*titles)[i].string() : "", me, "", "", "",
            PSCellType::ListItem);
        item->setProperty((*values)[i], "value");
        item->setButtonAction(sel::listItemSelected);
        items.push_back(item);
      }
      me->setSpecifiers(std::move(items));
    }
    return *me->cachedSpecifiers();
  });
  objc::defineMethod(cls, sel::listItemSelected,
                     [](const Self& me, const std::shared_ptr<PSSpecifier>& item) {
                       // A null item, or a page opened without a list specifier, is ignored.
                       if (!item || !me->specifier()) return;
                       setValue(me->specifier(), item->propertyForKey("value"));
                       if (auto parent = me->parentController())
                         parent->reloadSpecifier(me->specifier(), false);
                       // The check mark moves: the rows are made again.
                       me->clearCache();
                       // The cache is empty here, so reload runs the runtime "specifiers" again
                       // and the rows are rebuilt.
                       me->reload();
                     });
}

}  // namespace prefs
