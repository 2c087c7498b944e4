#include "platform/preferences/PSListController.h"

#include <algorithm>

#include "platform/device/Process.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/notify/Notify.h"
#include "platform/preferences/Preferences.h"
#include "platform/uikit/UINavigationController.h"

namespace prefs {

namespace {

template <typename T>
std::shared_ptr<T> selfAs(const objc::id& self) {
  return std::dynamic_pointer_cast<T>(self);
}

const ns::Value& arg(const objc::Args& args, size_t index) {
  static const ns::Value none;
  return index < args.size() ? args[index] : none;
}

ns::Array boxed(const Specifiers& specifiers) {
  ns::Array array;
  for (const auto& specifier : specifiers) array.push_back(objc::box(specifier));
  return array;
}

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
  auto text = [&](std::string_view key) -> std::string {
    const ns::Value* value = item.get(key);
    return value && value->string() ? *value->string() : "";
  };
  auto translated = [&](const std::string& english) {
    return english.empty() ? english : bundle.localizedString(english, english, table);
  };
  auto specifier = std::make_shared<PSSpecifier>();
  for (const auto& [key, value] : item) specifier->setProperty(value, key);
  specifier->setCellType(cellTypeNamed(text("cell")));
  specifier->setName(translated(text("label")));
  if (!text("footerText").empty()) {
    specifier->setProperty(translated(text("footerText")), "footerText");
  }
  if (const ns::Value* titles = item.get("validTitles"); titles && titles->array()) {
    ns::Array shown;
    for (const auto& title : *titles->array()) {
      shown.push_back(title.string() ? ns::Value(translated(*title.string())) : title);
    }
    specifier->setProperty(shown, "validTitles");
  }
  if (specifier->cellType() != PSCellType::Group) {
    specifier->setTarget(target);
    specifier->setSetter(text("set").empty() ? "setPreferenceValue:specifier:" : text("set"));
    specifier->setGetter(text("get").empty() ? "readPreferenceValue:" : text("get"));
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

Specifiers PSListController::specifiers() { return unboxed(objc::send(self(), "specifiers")); }

Specifiers PSListController::loadSpecifiersFromPlistName(const std::string& name,
                                                         const objc::id& target) {
  const std::string path = ns::appendingPathComponent(bundlePath_, name + ".plist");
  auto plist = ns::PropertyList::readDictionary(path);
  const ns::Value* items = plist ? plist->get("items") : nullptr;
  if (!items || !items->array()) {
    ns::log::plain("Preferences: cannot read the page definition %@", path);
    return {};
  }
  const ns::Bundle bundle(bundlePath_);
  if (const ns::Value* title = plist->get("title");
      title && title->string() && this->title().empty()) {
    setTitle(bundle.localizedString(*title->string(), *title->string(), name));
  }
  Specifiers specifiers;
  for (const auto& item : *items->array()) {
    if (const ns::Dictionary* entry = item.dictionary()) {
      specifiers.push_back(specifierFromItem(*entry, target, bundle, name));
    }
  }
  return specifiers;
}

void PSListController::insertSpecifier(const std::shared_ptr<PSSpecifier>& specifier, size_t index,
                                       bool) {
  if (!specifier) return;
  if (!specifiers_) specifiers_ = Specifiers{};
  index = std::min(index, specifiers_->size());
  specifiers_->insert(specifiers_->begin() + static_cast<std::ptrdiff_t>(index), specifier);
  specifiersChanged();
}

void PSListController::removeSpecifierAtIndex(size_t index, bool) {
  if (!specifiers_ || index >= specifiers_->size()) return;
  cells_.erase((*specifiers_)[index].get());
  specifiers_->erase(specifiers_->begin() + static_cast<std::ptrdiff_t>(index));
  specifiersChanged();
}

void PSListController::removeSpecifier(const std::shared_ptr<PSSpecifier>& specifier,
                                       bool animated) {
  int64_t index = indexOfSpecifier(specifier);
  if (index >= 0) removeSpecifierAtIndex(static_cast<size_t>(index), animated);
}

void PSListController::reloadSpecifiers() {
  clearCache();
  specifiers();
  specifiersChanged();
}

void PSListController::reloadSpecifier(const std::shared_ptr<PSSpecifier>& specifier, bool) {
  if (!specifier) return;
  if (auto found = cells_.find(specifier.get()); found != cells_.end()) {
    found->second->refreshCellContents();
  }
  // Headers and footers are asked again when the table shows them.
  if (isViewLoaded()) {
    if (auto path = indexPathForSpecifier(specifier)) {
      tableView()->reloadRowsAtIndexPaths({*path}, uikit::UITableViewRowAnimation::None);
    }
  }
}

int64_t PSListController::indexOfSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
  if (!specifier) return -1;
  specifiers();
  if (!specifiers_) return -1;
  auto found = std::find(specifiers_->begin(), specifiers_->end(), specifier);
  return found == specifiers_->end() ? -1 : found - specifiers_->begin();
}

std::shared_ptr<PSSpecifier> PSListController::specifierForID(const std::string& identifier) {
  specifiers();
  if (!specifiers_) return nullptr;
  for (const auto& specifier : *specifiers_) {
    if (specifier->identifier() == identifier) return specifier;
  }
  return nullptr;
}

void PSListController::clearCache() {
  specifiers_.reset();
  cells_.clear();
}

void PSListController::reload() {
  specifiers();
  specifiersChanged();
}

void PSListController::specifiersChanged() {
  if (isViewLoaded()) tableView()->reloadData();
}

std::vector<PSListController::Section> PSListController::sections() {
  std::vector<Section> sections;
  for (const auto& specifier : specifiers()) {
    if (specifier->cellType() == PSCellType::Group) {
      sections.push_back({specifier, {}});
    } else {
      if (sections.empty()) sections.push_back({nullptr, {}});
      sections.back().rows.push_back(specifier);
    }
  }
  return sections;
}

std::shared_ptr<PSSpecifier> PSListController::specifierAtIndexPath(uikit::IndexPath path) {
  auto all = sections();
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
      return uikit::IndexPath{static_cast<int64_t>(s), found - rows.begin()};
    }
  }
  return std::nullopt;
}

std::shared_ptr<PSTableCell> PSListController::cellFor(
    const std::shared_ptr<PSSpecifier>& specifier) {
  auto found = cells_.find(specifier.get());
  if (found != cells_.end()) return found->second;
  std::shared_ptr<PSTableCell> cell;
  const ns::Value cellClassValue = specifier->propertyForKey("cellClass");
  if (const auto* cellClass = cellClassValue.string()) {
    cell = makeCell(*cellClass, specifier);
    if (!cell) ns::log::plain("Preferences: no cell class named %@", *cellClass);
  }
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
  if (!specifier->buttonAction().empty()) {
    if (target) objc::send(target, specifier->buttonAction(), {objc::box(specifier)});
    return;
  }
  std::shared_ptr<PSListController> page;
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
  page->setParentController(selfAs<PSListController>(self()));
  page->setSpecifier(specifier);
  if (page->bundlePath().empty()) page->setBundlePath(bundlePath_);
  if (page->title().empty()) page->setTitle(specifier->name());
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// ---- Editable lists ------------------------------------------------------------------------

objc::Class* PSEditableListController::staticClass() {
  static objc::Class* cls = detail::classNamed("PSEditableListController");
  return cls;
}

PSEditableListController::PSEditableListController(objc::Class* cls)
    : PSListController(cls ? cls : staticClass()) {}

void PSEditableListController::setEditingButtonHidden(bool hidden, bool) {
  editButtonHidden_ = hidden;
  if (hidden && isEditing()) setEditing(false, false);
  updateEditButton();
}

void PSEditableListController::updateEditButton() {
  auto item = navigationItem();
  uikit::BarItems items;
  for (const auto& existing : item->rightBarButtonItems()) {
    if (existing->action() != "editButtonTapped:") items.push_back(existing);
  }
  if (!editButtonHidden_) {
    auto button = uikit::UIBarButtonItem::withSystemItem(
        isEditing() ? uikit::UIBarButtonSystemItem::Done : uikit::UIBarButtonSystemItem::Edit,
        self(), "editButtonTapped:");
    items.insert(items.begin(), button);
  }
  item->setRightBarButtonItems(items);
}

bool PSEditableListController::deleteSpecifier(const std::shared_ptr<PSSpecifier>& specifier) {
  if (!specifier || indexOfSpecifier(specifier) < 0) return false;
  if (!objc::sendBool(self(), "performDeletionActionForSpecifier:", {objc::box(specifier)})) {
    return false;
  }
  // By the specifier itself: the page may have removed other entries (a group) meanwhile.
  removeSpecifier(specifier, true);
  return true;
}

// ---- Link lists ----------------------------------------------------------------------------

objc::Class* PSListItemsController::staticClass() {
  static objc::Class* cls = detail::classNamed("PSListItemsController");
  return cls;
}

PSListItemsController::PSListItemsController(std::shared_ptr<PSSpecifier> list)
    : PSListController(staticClass()) {
  setSpecifier(std::move(list));
}

// ---- Runtime methods -----------------------------------------------------------------------

namespace {

std::string defaultsPath(const std::string& domain) {
  return ns::appendingPathComponent(
      ns::appendingPathComponent(device::Process::current().homeDirectory(), "Library/Preferences"),
      domain + ".plist");
}

void defineItemsMethods() {
  objc::Class* cls = objc::objc_getClass("PSListItemsController");
  cls->define("specifiers", [](const objc::id& self, std::string_view, const objc::Args&) {
    auto me = selfAs<PSListItemsController>(self);
    if (!me) return ns::Value();
    if (!me->cachedSpecifiers()) {
      Specifiers items;
      const auto& list = me->specifier();
      const ns::Value titlesValue = list ? list->propertyForKey("validTitles") : ns::Value();
      const ns::Value valuesValue = list ? list->propertyForKey("validValues") : ns::Value();
      const ns::Array* titles = titlesValue.array();
      const ns::Array* values = valuesValue.array();
      items.push_back(PSSpecifier::groupSpecifierWithName(""));
      for (size_t i = 0; titles && values && i < titles->size() && i < values->size(); ++i) {
        auto item = PSSpecifier::preferenceSpecifierNamed(
            (*titles)[i].string() ? *(*titles)[i].string() : "", self, "", "", "",
            PSCellType::ListItem);
        item->setProperty((*values)[i], "value");
        item->setButtonAction("listItemSelected:");
        items.push_back(item);
      }
      me->setSpecifiers(std::move(items));
    }
    return ns::Value(boxed(*me->cachedSpecifiers()));
  });
  cls->define("listItemSelected:",
              [](const objc::id& self, std::string_view, const objc::Args& args) {
                auto me = selfAs<PSListItemsController>(self);
                auto item = objc::as<PSSpecifier>(arg(args, 0));
                if (!me || !item || !me->specifier()) return ns::Value();
                setValue(me->specifier(), item->propertyForKey("value"));
                if (auto parent = me->parentController())
                  parent->reloadSpecifier(me->specifier(), false);
                // The check mark moves: the rows are made again.
                me->clearCache();
                me->reload();
                return ns::Value();
              });
}

}  // namespace

void defineListMethods() {
  objc::Class* cls = objc::objc_getClass("PSListController");
  using uikit::IndexPath;
  auto page = [](const objc::id& self) { return selfAs<PSListController>(self); };

  cls->define("specifiers", [page](const objc::id& self, std::string_view, const objc::Args&) {
    auto me = page(self);
    return me && me->cachedSpecifiers() ? ns::Value(boxed(*me->cachedSpecifiers()))
                                        : ns::Value(ns::Array{});
  });
  cls->define("parentController",
              [page](const objc::id& self, std::string_view, const objc::Args&) {
                auto me = page(self);
                return me ? objc::box(me->parentController()) : ns::Value();
              });
  cls->define("specifier", [page](const objc::id& self, std::string_view, const objc::Args&) {
    auto me = page(self);
    return me ? objc::box(me->specifier()) : ns::Value();
  });
  // The base setter stores nothing itself (each page keeps its own file) and announces the
  // change: the specifier's "PostNotification", system-wide.
  cls->define("setPreferenceValue:specifier:", [](const objc::id&, std::string_view,
                                                  const objc::Args& args) {
    auto specifier = objc::as<PSSpecifier>(arg(args, 1));
    const ns::Value name = specifier ? specifier->propertyForKey("PostNotification") : ns::Value();
    if (name.string() && !name.string()->empty()) notify::post(*name.string());
    return ns::Value();
  });
  // The value stored under "key" in the "defaults" domain's file, else "default".
  cls->define(
      "readPreferenceValue:", [](const objc::id&, std::string_view, const objc::Args& args) {
        auto specifier = objc::as<PSSpecifier>(arg(args, 0));
        if (!specifier) return ns::Value();
        const ns::Value domain = specifier->propertyForKey("defaults");
        if (domain.string() && !specifier->key().empty()) {
          if (auto stored = ns::PropertyList::readDictionary(defaultsPath(*domain.string()))) {
            if (const ns::Value* value = stored->get(specifier->key())) return *value;
          }
        }
        return specifier->propertyForKey("default");
      });

  cls->define("numberOfSectionsInTableView:",
              [page](const objc::id& self, std::string_view, const objc::Args&) {
                auto me = page(self);
                return ns::Value(me ? static_cast<int64_t>(me->sections().size()) : 0);
              });
  cls->define("tableView:numberOfRowsInSection:",
              [page](const objc::id& self, std::string_view, const objc::Args& args) {
                auto me = page(self);
                if (!me) return ns::Value(0);
                auto all = me->sections();
                int64_t s = arg(args, 1).integerValue();
                if (s < 0 || s >= static_cast<int64_t>(all.size())) return ns::Value(0);
                return ns::Value(static_cast<int64_t>(all[static_cast<size_t>(s)].rows.size()));
              });
  cls->define("tableView:cellForRowAtIndexPath:",
              [page](const objc::id& self, std::string_view, const objc::Args& args) {
                auto me = page(self);
                auto path = uikit::indexPathIn(arg(args, 1));
                auto specifier = me && path ? me->specifierAtIndexPath(*path) : nullptr;
                return specifier ? objc::box(me->cellFor(specifier)) : ns::Value();
              });
  auto groupText = [page](const objc::id& self, const objc::Args& args, bool header) {
    auto me = page(self);
    if (!me) return ns::Value();
    auto all = me->sections();
    int64_t s = arg(args, 1).integerValue();
    if (s < 0 || s >= static_cast<int64_t>(all.size())) return ns::Value();
    const auto& group = all[static_cast<size_t>(s)].group;
    if (!group) return ns::Value();
    if (header) return ns::Value(group->name());
    ns::Value footer = group->propertyForKey("footerText");
    return footer.string() ? footer : ns::Value();
  };
  cls->define("tableView:titleForHeaderInSection:",
              [groupText](const objc::id& self, std::string_view, const objc::Args& args) {
                return groupText(self, args, true);
              });
  cls->define("tableView:titleForFooterInSection:",
              [groupText](const objc::id& self, std::string_view, const objc::Args& args) {
                return groupText(self, args, false);
              });
  cls->define("tableView:heightForRowAtIndexPath:", [page](const objc::id& self, std::string_view,
                                                           const objc::Args& args) {
    auto me = page(self);
    auto path = uikit::indexPathIn(arg(args, 1));
    auto specifier = me && path ? me->specifierAtIndexPath(*path) : nullptr;
    if (!specifier) return ns::Value();
    auto cell = me->cellFor(specifier);
    if (cell->respondsToSelector("preferredHeightForWidth:")) {
      return objc::send(cell, "preferredHeightForWidth:", {me->tableView()->frame().size.width});
    }
    return ns::Value();
  });
  cls->define("tableView:didSelectRowAtIndexPath:",
              [page](const objc::id& self, std::string_view, const objc::Args& args) {
                auto me = page(self);
                auto path = uikit::indexPathIn(arg(args, 1));
                auto specifier = me && path ? me->specifierAtIndexPath(*path) : nullptr;
                if (!specifier) return ns::Value();
                me->tableView()->deselectRowAtIndexPath(*path, true);
                me->selectSpecifier(specifier);
                return ns::Value();
              });

  objc::Class* editable = objc::objc_getClass("PSEditableListController");
  auto list = [](const objc::id& self) { return selfAs<PSEditableListController>(self); };
  editable->define(
      "performDeletionActionForSpecifier:",
      [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(true); });
  editable->define("viewWillAppear:", [list](const objc::id& self, std::string_view,
                                             const objc::Args& args) {
    objc::sendSuper(self, objc::objc_getClass("PSEditableListController"), "viewWillAppear:", args);
    if (auto me = list(self)) me->updateEditButton();
    return ns::Value();
  });
  editable->define("editButtonTapped:",
                   [list](const objc::id& self, std::string_view, const objc::Args&) {
                     if (auto me = list(self)) {
                       me->setEditing(!me->isEditing(), true);
                       me->updateEditButton();
                     }
                     return ns::Value();
                   });
  editable->define("tableView:canEditRowAtIndexPath:",
                   [list](const objc::id& self, std::string_view, const objc::Args& args) {
                     auto me = list(self);
                     auto path = uikit::indexPathIn(arg(args, 1));
                     return ns::Value(me && path && me->specifierAtIndexPath(*path) != nullptr);
                   });
  editable->define("tableView:commitEditingStyle:forRowAtIndexPath:",
                   [list](const objc::id& self, std::string_view, const objc::Args& args) {
                     auto me = list(self);
                     auto path = uikit::indexPathIn(arg(args, 2));
                     if (me && path) me->deleteSpecifier(me->specifierAtIndexPath(*path));
                     return ns::Value();
                   });
  defineItemsMethods();
}

}  // namespace prefs
