/*
 * Implements the grouped settings page: it builds specifiers from a page-definition plist, caches
 * them, maps them to table sections and rows, makes one cell per specifier, and opens linked
 * pages. Most lookups first call specifiers(), which sends the runtime "specifiers" selector so a
 * subclass can fill the cache; the base runtime method only returns what is cached. Each change to
 * the list ends in specifiersChanged, which reloads the table when the view is loaded.
 * defineListMethods installs the table callbacks (section and row counts, cells, titles, heights,
 * selection) and the default preference getter and setter that specifiers use as targets.
 */
#include "platform/preferences/PSListController.h"

#include <algorithm>

#include "platform/device/Process.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/notify/Notify.h"
#include "platform/preferences/PSListItemsController.h"
#include "platform/preferences/Preferences.h"
#include "platform/preferences/Selectors.h"
#include "platform/runtime/TypedMethod.h"
#include "platform/uikit/Selectors.h"
#include "platform/uikit/UINavigationController.h"

namespace prefs {

namespace {

// Turns the runtime answer back into a vector, keeping only array elements that are PSSpecifier
// objects; an answer that is not an array gives an empty list.
Specifiers unboxed(const ns::Value& value) {
  Specifiers specifiers;
  if (const ns::Array* array = value.array()) {
    for (const auto& item : *array) {
      if (auto specifier = objc::as<PSSpecifier>(item)) specifiers.push_back(specifier);
    }
  }
  return specifiers;
}

// A page definition's item as a specifier: every entry becomes a property, the well-known ones
// also set the specifier's own fields.
std::shared_ptr<PSSpecifier> specifierFromItem(const ns::Dictionary& item, const objc::id& target,
                                               const ns::Bundle& bundle, const std::string& table) {
  // A missing key, or a value that is not a string, reads as an empty string.
  auto text = [&](std::string_view key) -> std::string {
    const ns::Value* value = item.get(key);
    return value && value->string() ? *value->string() : "";
  };
  auto translated = [&](const std::string& english) {
    // Empty text is not looked up. Otherwise the English text is both the key and the fallback, in
    // the strings table named after the page.
    return english.empty() ? english : bundle.localizedString(english, english, table);
  };
  auto specifier = std::make_shared<PSSpecifier>();
  // Every entry is copied as a property first, so keys handled nowhere below ("id", "default",
  // "validValues") stay readable from the specifier.
  for (const auto& [key, value] : item) specifier->setProperty(value, key);
  specifier->setCellType(cellTypeNamed(text("cell")));
  specifier->setName(translated(text("label")));
  if (!text("footerText").empty()) {
    specifier->setProperty(translated(text("footerText")), "footerText");
  }
  if (const ns::Value* titles = item.get("validTitles"); titles && titles->array()) {
    ns::Array shown;
    for (const auto& title : *titles->array()) {
      // Only string titles are translated; other entries are kept as they are.
      shown.push_back(title.string() ? ns::Value(translated(*title.string())) : title);
    }
    specifier->setProperty(shown, "validTitles");
  }
  // Group specifiers get no target, accessors or actions. The others use the base preference
  // setter and getter when "set" or "get" is absent.
  if (specifier->cellType() != PSCellType::Group) {
    specifier->setTarget(target);
    specifier->setSetter(text("set").empty() ? sel::setPreferenceValue : text("set"));
    specifier->setGetter(text("get").empty() ? sel::readPreferenceValue : text("get"));
    specifier->setDetailControllerClass(text("detail"));
    specifier->setButtonAction(text("action"));
  }
  return specifier;
}

}  // namespace

objc::Class* PSListController::staticClass() {
  static objc::Class* cls = detail::classNamed("PSListController");
  return cls;
}

PSListController::PSListController(objc::Class* cls)
    : uikit::UITableViewController(uikit::UITableViewStyle::Grouped, cls ? cls : staticClass()) {}

void PSListController::setSpecifiers(Specifiers specifiers) {
  specifiers_ = std::move(specifiers);
  specifiersChanged();
}

Specifiers PSListController::specifiers() { return unboxed(objc::send(self(), sel::specifiers)); }

Specifiers PSListController::loadSpecifiersFromPlistName(const std::string& name,
                                                         const objc::id& target) {
  // For example, bundle ".../Test.bundle" and name "Page" give ".../Test.bundle/Page.plist".
  const std::string path = ns::appendingPathComponent(bundlePath_, name + ".plist");
  auto plist = ns::PropertyList::readDictionary(path);
  const ns::Value* items = plist ? plist->get("items") : nullptr;
  // An unreadable file, or "items" missing or not an array, is logged and yields an empty list;
  // the title is then left untouched.
  if (!items || !items->array()) {
    ns::log::plain("Preferences: cannot read the page definition %@", path);
    return {};
  }
  const ns::Bundle bundle(bundlePath_);
  // The title is set only when the page has none, translated with the table named after the page.
  if (const ns::Value* title = plist->get("title");
      title && title->string() && this->title().empty()) {
    setTitle(bundle.localizedString(*title->string(), *title->string(), name));
  }
  Specifiers specifiers;
  for (const auto& item : *items->array()) {
    // Items that are not dictionaries are skipped without a log.
    if (const ns::Dictionary* entry = item.dictionary()) {
      specifiers.push_back(specifierFromItem(*entry, target, bundle, name));
    }
  }
  return specifiers;
}

void PSListController::insertSpecifier(const std::shared_ptr<PSSpecifier>& specifier, size_t index,
                                       bool) {
  // A null specifier is ignored. An empty cache becomes an empty list, so insertion works before
  // any build.
  if (!specifier) return;
  if (!specifiers_) specifiers_ = Specifiers{};
  // The index is clamped, so a position past the end appends: with 4 specifiers, index 9 becomes
  // 4.
  index = std::min(index, specifiers_->size());
  specifiers_->insert(specifiers_->begin() + static_cast<std::ptrdiff_t>(index), specifier);
  specifiersChanged();
}

void PSListController::removeSpecifierAtIndex(size_t index, bool) {
  if (!specifiers_ || index >= specifiers_->size()) return;
  // The cell cached under this specifier's address is dropped together with the specifier, so
  // cells_ holds no entry for a removed specifier.
  cells_.erase((*specifiers_)[index].get());
  specifiers_->erase(specifiers_->begin() + static_cast<std::ptrdiff_t>(index));
  specifiersChanged();
}

void PSListController::removeSpecifier(const std::shared_ptr<PSSpecifier>& specifier,
                                       bool animated) {
  // A specifier that is not in the list gives -1 and nothing is removed.
  int64_t index = indexOfSpecifier(specifier);
  if (index >= 0) removeSpecifierAtIndex(static_cast<size_t>(index), animated);
}

void PSListController::reloadSpecifiers() {
  clearCache();
  // After clearCache only a subclass's runtime "specifiers" can rebuild the list; on a plain page
  // the list stays empty.
  specifiers();
  specifiersChanged();
}

void PSListController::reloadSpecifier(const std::shared_ptr<PSSpecifier>& specifier, bool) {
  if (!specifier) return;
  if (auto found = cells_.find(specifier.get()); found != cells_.end()) {
    // A cached cell is refreshed in place even when the view is not loaded.
    found->second->refreshCellContents();
  }
  // Headers and footers are asked again when the table shows them.
  if (isViewLoaded()) {
    // Only rows have index paths (group specifiers are never in rows), so a group is not reloaded
    // here.
    if (auto path = indexPathForSpecifier(specifier)) {
      tableView()->reloadRowsAtIndexPaths({*path}, uikit::UITableViewRowAnimation::None);
    }
  }
}

int64_t PSListController::indexOfSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
  if (!specifier) return -1;
  // Called for its side effect: a subclass's runtime method may fill the cache before it is
  // searched.
  specifiers();
  if (!specifiers_) return -1;
  auto found = std::find(specifiers_->begin(), specifiers_->end(), specifier);
  // The index counts group specifiers too; with [Main, Group, Open, Pick], Open is at 2.
  return found == specifiers_->end() ? -1 : found - specifiers_->begin();
}

std::shared_ptr<PSSpecifier> PSListController::specifierForID(const std::string& identifier) {
  specifiers();
  if (!specifiers_) return nullptr;
  for (const auto& specifier : *specifiers_) {
    // With duplicate identifiers, the first match in list order wins.
    if (specifier->identifier() == identifier) return specifier;
  }
  return nullptr;
}

void PSListController::clearCache() {
  specifiers_.reset();
  cells_.clear();
}

// Unlike reloadSpecifiers, the cache is kept, so the table shows the current list again.
void PSListController::reload() {
  specifiers();
  specifiersChanged();
}

void PSListController::specifiersChanged() {
  if (isViewLoaded()) tableView()->reloadData();
}

// Rebuilt from the list on every call. For example, [Main, Group, Open, Pick] gives section 0 with
// no group and rows [Main], then section 1 with Group and rows [Open, Pick]. A group followed by
// no rows makes an empty section.
std::vector<PSListController::Section> PSListController::sections() {
  std::vector<Section> sections;
  for (const auto& specifier : specifiers()) {
    if (specifier->cellType() == PSCellType::Group) {
      sections.push_back({specifier, {}});
    } else {
      // A group-less section appears only when the list starts with a row; later rows join the
      // last section.
      if (sections.empty()) sections.push_back({nullptr, {}});
      sections.back().rows.push_back(specifier);
    }
  }
  return sections;
}

std::shared_ptr<PSSpecifier> PSListController::specifierAtIndexPath(uikit::IndexPath path) {
  auto all = sections();
  // Negative or too-large sections and rows give null instead of failing.
  if (path.section < 0 || path.section >= static_cast<int64_t>(all.size())) return nullptr;
  const auto& rows = all[static_cast<size_t>(path.section)].rows;
  if (path.row < 0 || path.row >= static_cast<int64_t>(rows.size())) return nullptr;
  return rows[static_cast<size_t>(path.row)];
}

std::optional<uikit::IndexPath> PSListController::indexPathForSpecifier(
    const std::shared_ptr<PSSpecifier>& specifier) {
  auto all = sections();
  for (size_t s = 0; s < all.size(); ++s) {
    const auto& rows = all[s].rows;
    auto found = std::find(rows.begin(), rows.end(), specifier);
    if (found != rows.end()) {
      // For the example list above, Open maps to section 1, row 0.
      return uikit::IndexPath{static_cast<int64_t>(s), found - rows.begin()};
    }
  }
  return std::nullopt;
}

std::shared_ptr<PSTableCell> PSListController::cellFor(
    const std::shared_ptr<PSSpecifier>& specifier) {
  auto found = cells_.find(specifier.get());
  // Cells are cached by the specifier's address, so each specifier's cell is made once until it is
  // removed or the cache is cleared.
  if (found != cells_.end()) return found->second;
  std::shared_ptr<PSTableCell> cell;
  const ns::Value cellClassValue = specifier->propertyForKey("cellClass");
  // A "cellClass" property is tried first; an unknown name is logged and the cell type's default
  // is used instead.
  if (const auto* cellClass = cellClassValue.string()) {
    cell = makeCell(*cellClass, specifier);
    if (!cell) ns::log::plain("Preferences: no cell class named %@", *cellClass);
  }
  // Switch specifiers default to a switch cell; every other type gets a plain cell styled for its
  // cell type.
  if (!cell && specifier->cellType() == PSCellType::Switch) {
    cell = std::make_shared<PSSwitchTableCell>("PSSwitchCell", specifier);
  }
  if (!cell) {
    cell = std::make_shared<PSTableCell>(PSTableCell::styleForCellType(specifier->cellType()),
                                         "PSTableCell", specifier);
  }
  cell->setSpecifier(specifier);
  cell->refreshCellContents();
  cells_[specifier.get()] = cell;
  return cell;
}

void PSListController::selectSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
  if (!specifier) return;
  auto target = specifier->target();
  // A button action takes priority over links. Without a target nothing is sent, but the tap still
  // ends here.
  if (!specifier->buttonAction().empty()) {
    if (target) objc::send(target, specifier->buttonAction(), {objc::box(specifier)});
    return;
  }
  std::shared_ptr<PSListController> page;
  // LinkList opens the choices page for this specifier, and Link opens its detail class; other
  // cell types open nothing.
  if (specifier->cellType() == PSCellType::LinkList) {
    page = std::make_shared<PSListItemsController>(specifier);
  } else if (specifier->cellType() == PSCellType::Link &&
             !specifier->detailControllerClass().empty()) {
    page = makeController(specifier->detailControllerClass());
    if (!page) {
      ns::log::plain("Preferences: no controller class named %@",
                     specifier->detailControllerClass());
      return;
    }
  }
  if (!page) return;
  // The opened page learns this page as its parent; PSListItemsController uses this to refresh the
  // row it came from.
  page->setParentController(std::dynamic_pointer_cast<PSListController>(self()));
  page->setSpecifier(specifier);
  // An opened page without its own bundle or title inherits this page's bundle and the specifier's
  // name.
  if (page->bundlePath().empty()) page->setBundlePath(bundlePath_);
  if (page->title().empty()) page->setTitle(specifier->name());
  // Without a navigation controller the page is built but not shown.
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// ---- Runtime methods -----------------------------------------------------------------------

namespace {

std::string defaultsPath(const std::string& domain) {
  // For domain d this is <home>/Library/Preferences/d.plist in the current process's home
  // directory.
  return ns::appendingPathComponent(
      ns::appendingPathComponent(device::Process::current().homeDirectory(), "Library/Preferences"),
      domain + ".plist");
}

}  // namespace

void defineListMethods() {
  using objc::defineMethod;
  using uikit::IndexPath;
  using Self = std::shared_ptr<PSListController>;
  using Specifier = std::shared_ptr<PSSpecifier>;
  using Table = objc::id;
  objc::Class* cls = objc::objc_getClass("PSListController");

  defineMethod(cls, sel::specifiers, [](const Self& me) {
    // The base method never builds a list; it answers the cache, or empty when there is none.
    return me->cachedSpecifiers() ? *me->cachedSpecifiers() : Specifiers{};
  });
  defineMethod(cls, "parentController", [](const Self& me) { return me->parentController(); });
  defineMethod(cls, "specifier", [](const Self& me) { return me->specifier(); });
  // The base setter stores nothing itself (each page keeps its own file) and announces the
  // change: the specifier's "PostNotification", system-wide.
  defineMethod(cls, sel::setPreferenceValue,
               [](const objc::id&, const ns::Value&, const Specifier& specifier) {
                 // A null specifier, a missing name, or an empty name posts nothing.
                 const ns::Value name =
                     specifier ? specifier->propertyForKey("PostNotification") : ns::Value();
                 if (name.string() && !name.string()->empty()) notify::post(*name.string());
               });
  // The value stored under "key" in the "defaults" domain's file, else "default".
  defineMethod(
      cls, sel::readPreferenceValue, [](const objc::id&, const Specifier& specifier) -> ns::Value {
        if (!specifier) return {};
        const ns::Value domain = specifier->propertyForKey("defaults");
        // The file is read only with a string "defaults" domain and a non-empty key. A missing
        // file or key falls through to the "default" property.
        if (domain.string() && !specifier->key().empty()) {
          if (auto stored = ns::PropertyList::readDictionary(defaultsPath(*domain.string()))) {
            if (const ns::Value* value = stored->get(specifier->key())) return *value;
          }
        }
        return specifier->propertyForKey("default");
      });

  defineMethod(cls, uikit::sel::numberOfSectionsInTableView, [](const Self& me, const Table&) {
    return static_cast<int64_t>(me->sections().size());
  });
  defineMethod(cls, uikit::sel::tableViewNumberOfRowsInSection,
               [](const Self& me, const Table&, int64_t s) -> int64_t {
                 auto all = me->sections();
                 // A section out of range has no rows.
                 if (s < 0 || s >= static_cast<int64_t>(all.size())) return 0;
                 return static_cast<int64_t>(all[static_cast<size_t>(s)].rows.size());
               });
  defineMethod(cls, uikit::sel::tableViewCellForRowAtIndexPath,
               [](const Self& me, const Table&, IndexPath path) -> std::shared_ptr<PSTableCell> {
                 auto specifier = me->specifierAtIndexPath(path);
                 // An index path with no specifier yields a null cell.
                 return specifier ? me->cellFor(specifier) : nullptr;
               });
  // The header is the group's name and the footer is its "footerText" when that is a string. The
  // leading section, which has no group, gets empty values for both.
  auto groupText = [](const Self& me, int64_t s, bool header) -> ns::Value {
    auto all = me->sections();
    if (s < 0 || s >= static_cast<int64_t>(all.size())) return {};
    const auto& group = all[static_cast<size_t>(s)].group;
    if (!group) return {};
    if (header) return group->name();
    ns::Value footer = group->propertyForKey("footerText");
    return footer.string() ? footer : ns::Value();
  };
  defineMethod(
      cls, uikit::sel::tableViewTitleForHeaderInSection,
      [groupText](const Self& me, const Table&, int64_t s) { return groupText(me, s, true); });
  defineMethod(
      cls, uikit::sel::tableViewTitleForFooterInSection,
      [groupText](const Self& me, const Table&, int64_t s) { return groupText(me, s, false); });
  defineMethod(cls, uikit::sel::tableViewHeightForRowAtIndexPath,
               [](const Self& me, const Table&, IndexPath path) -> ns::Value {
                 auto specifier = me->specifierAtIndexPath(path);
                 if (!specifier) return {};
                 auto cell = me->cellFor(specifier);
                 // Only cells that answer preferredHeightForWidth: give a height, measured at the
                 // table's width; otherwise an empty value is returned.
                 if (cell->respondsToSelector(sel::preferredHeightForWidth)) {
                   return objc::send(cell, sel::preferredHeightForWidth,
                                     {me->tableView()->frame().size.width});
                 }
                 return {};
               });
  defineMethod(cls, uikit::sel::tableViewDidSelectRowAtIndexPath,
               [](const Self& me, const Table&, IndexPath path) {
                 auto specifier = me->specifierAtIndexPath(path);
                 if (!specifier) return;
                 // The row is deselected before selectSpecifier, which may push another page.
                 me->tableView()->deselectRowAtIndexPath(path, true);
                 me->selectSpecifier(specifier);
               });
}

}  // namespace prefs
