// A settings page: a grouped table of specifiers. A group specifier starts a section (its name
// is the header, its "footerText" the footer); the specifiers up to the next group are its rows.
//
// The page's specifiers are cached: "specifiers" (a runtime method; subclasses build the list
// there once, usually from a page definition) fills the cache, changes go through insertion and
// removal, and reloadSpecifiers drops the cache and asks again. Pages pushed from a page know it
// as their parentController.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/preferences/PSSpecifier.h"
#include "platform/preferences/PSTableCell.h"
#include "platform/uikit/UITableViewController.h"

namespace prefs {

using Specifiers = std::vector<std::shared_ptr<PSSpecifier>>;

class PSListController : public uikit::UITableViewController {
 public:
  static objc::Class* staticClass();
  explicit PSListController(objc::Class* cls = nullptr);

  // The cache: none until the page built its list.
  const std::optional<Specifiers>& cachedSpecifiers() const { return specifiers_; }
  void setSpecifiers(Specifiers specifiers);
  // Sends "specifiers" and answers the page's list (building it when the cache is empty).
  Specifiers specifiers();

  // The entries of the page definition "<name>.plist" of the page's bundle ({"title", "items"}):
  // one specifier per item, with the target as their target. Labels and footers are translated
  // with the bundle's texts. Empty, logged, when the file cannot be read.
  Specifiers loadSpecifiersFromPlistName(const std::string& name, const objc::id& target);
  // The settings bundle folder the page's definitions, pictures and texts come from.
  const std::string& bundlePath() const { return bundlePath_; }
  void setBundlePath(std::string path) { bundlePath_ = std::move(path); }

  void insertSpecifier(const std::shared_ptr<PSSpecifier>& specifier, size_t index, bool animated);
  void removeSpecifierAtIndex(size_t index, bool animated);
  void removeSpecifier(const std::shared_ptr<PSSpecifier>& specifier, bool animated);
  // Drops the cache and builds the list again.
  void reloadSpecifiers();
  // Shows the specifier's current state again (its cell, or its group's header and footer).
  void reloadSpecifier(const std::shared_ptr<PSSpecifier>& specifier, bool animated);
  // The position in the page's list (built when not yet), or -1.
  int64_t indexOfSpecifier(const std::shared_ptr<PSSpecifier>& specifier);
  std::shared_ptr<PSSpecifier> specifierForID(const std::string& identifier);
  // Forgets the cached list and its cells; reload shows the page again from "specifiers".
  void clearCache();
  void reload();

  std::shared_ptr<PSListController> parentController() const { return parent_.get(); }
  void setParentController(const std::shared_ptr<PSListController>& parent) { parent_ = parent; }
  // The specifier that opened this page, if any.
  const std::shared_ptr<PSSpecifier>& specifier() const { return specifier_; }
  void setSpecifier(std::shared_ptr<PSSpecifier> specifier) { specifier_ = std::move(specifier); }

  // Where the row at the index path is in the list, and the reverse.
  std::shared_ptr<PSSpecifier> specifierAtIndexPath(uikit::IndexPath path);
  std::optional<uikit::IndexPath> indexPathForSpecifier(const std::shared_ptr<PSSpecifier>& s);
  // A person taps the specifier's row: links open their page, buttons send their action.
  void selectSpecifier(const std::shared_ptr<PSSpecifier>& specifier);

 protected:
  friend void defineListMethods();
  struct Section {
    std::shared_ptr<PSSpecifier> group;  // none for rows before the first group
    Specifiers rows;
  };
  std::vector<Section> sections();
  std::shared_ptr<PSTableCell> cellFor(const std::shared_ptr<PSSpecifier>& specifier);
  // The specifier list changed: the table asks again.
  void specifiersChanged();

 private:
  std::optional<Specifiers> specifiers_;
  std::map<const PSSpecifier*, std::shared_ptr<PSTableCell>> cells_;
  objc::Weak<PSListController> parent_;
  std::shared_ptr<PSSpecifier> specifier_;
  std::string bundlePath_;
};

void defineListMethods();

}  // namespace prefs
