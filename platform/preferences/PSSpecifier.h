// Specifiers: the entries of a settings page. Each names its cell type, the controller that acts
// for it (the target, held weakly), the selectors that set and read its value, and a dictionary of
// properties ("key", "default", "defaults", "PostNotification", "footerText", "cellClass",
// "negate", "validValues", "validTitles", "iconImage", "id", "label" and whatever a page adds).
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/runtime/Runtime.h"

namespace prefs {

enum class PSCellType {
  Group = 0,
  Link = 1,
  LinkList = 2,
  ListItem = 3,
  Title = 4,
  StaticText = 5,
  Switch = 6,
  Button = 13,
};

// The cell type of a page definition's "cell" name ("PSGroupCell", "PSSwitchCell", ...); a
// name nobody knows reads as static text.
PSCellType cellTypeNamed(const std::string& name);

class PSSpecifier : public objc::Object {
 public:
  static objc::Class* staticClass();
  PSSpecifier();

  // As the framework's preferenceSpecifierNamed:target:set:get:detail:cell:edit:.
  static std::shared_ptr<PSSpecifier> preferenceSpecifierNamed(
      std::string name, const objc::id& target, std::string setter, std::string getter,
      std::string detailClass, PSCellType cell, std::string editClass = "");
  static std::shared_ptr<PSSpecifier> groupSpecifierWithName(std::string name);

  const std::string& name() const { return name_; }
  // Also the "label" property, which lookups by label read.
  void setName(std::string name);
  // The "id" property, else the name.
  std::string identifier() const;
  void setIdentifier(std::string identifier) { setProperty(identifier, "id"); }
  PSCellType cellType() const { return cellType_; }
  void setCellType(PSCellType type) { cellType_ = type; }
  objc::id target() const { return target_.get(); }
  void setTarget(const objc::id& target) { target_ = target; }
  const std::string& setter() const { return setter_; }
  const std::string& getter() const { return getter_; }
  void setSetter(std::string setter) { setter_ = std::move(setter); }
  void setGetter(std::string getter) { getter_ = std::move(getter); }
  // The controller class a link opens.
  const std::string& detailControllerClass() const { return detail_; }
  void setDetailControllerClass(std::string detail) { detail_ = std::move(detail); }
  // The selector a button (or a row with an action) sends to the target with this specifier.
  const std::string& buttonAction() const { return buttonAction_; }
  void setButtonAction(std::string action) { buttonAction_ = std::move(action); }

  ns::Value propertyForKey(std::string_view key) const;
  void setProperty(ns::Value value, const std::string& key);
  void removePropertyForKey(std::string_view key) { properties_.remove(key); }
  const ns::Dictionary& properties() const { return properties_; }
  // The "key" property as a string; empty when it has none.
  std::string key() const;

 private:
  std::string name_;
  PSCellType cellType_ = PSCellType::StaticText;
  objc::Weak<> target_;
  std::string setter_, getter_, detail_, buttonAction_;
  ns::Dictionary properties_;
};

}  // namespace prefs
