// The cells of settings pages. A cell shows its specifier: "refreshCellContentsWithSpecifier:"
// (a runtime method that custom cells override) sets its texts, picture and accessory from it.
// A switch cell hands a flip to the specifier's target through the specifier's setter.
#pragma once

#include <memory>
#include <string>

#include "platform/preferences/PSSpecifier.h"
#include "platform/uikit/UITableView.h"

namespace prefs {

class PSTableCell : public uikit::UITableViewCell {
 public:
  static objc::Class* staticClass();
  PSTableCell(uikit::UITableViewCellStyle style, std::string reuseIdentifier,
              std::shared_ptr<PSSpecifier> specifier = nullptr, objc::Class* cls = nullptr);

  const std::shared_ptr<PSSpecifier>& specifier() const { return specifier_; }
  void setSpecifier(std::shared_ptr<PSSpecifier> specifier) { specifier_ = std::move(specifier); }
  // Sends "refreshCellContentsWithSpecifier:".
  void refreshCellContents();
  // The cell style a cell type is shown in.
  static uikit::UITableViewCellStyle styleForCellType(PSCellType type);

  // The row also names its specifier's identifier and key.
  void describeRow(uikit::Row& row) override;

 protected:
  friend void defineCellMethods();
  // The base refresh: name, value title of a list, disclosure for links.
  virtual void refreshFromSpecifier(const std::shared_ptr<PSSpecifier>& specifier);

 private:
  std::shared_ptr<PSSpecifier> specifier_;
};

class PSSwitchTableCell : public PSTableCell {
 public:
  static objc::Class* staticClass();
  explicit PSSwitchTableCell(std::string reuseIdentifier,
                             std::shared_ptr<PSSpecifier> specifier = nullptr,
                             objc::Class* cls = nullptr);
  const std::shared_ptr<uikit::UISwitch>& control() const { return control_; }

 protected:
  void refreshFromSpecifier(const std::shared_ptr<PSSpecifier>& specifier) override;

 private:
  std::shared_ptr<uikit::UISwitch> control_;
};

// The specifier's current value: its target's getter with the specifier (the base getter reads
// the "defaults" domain's file, else the "default" property).
ns::Value currentValue(const std::shared_ptr<PSSpecifier>& specifier);
// A new value through the target's setter, as a control does.
void setValue(const std::shared_ptr<PSSpecifier>& specifier, const ns::Value& value);

void defineCellMethods();

}  // namespace prefs
