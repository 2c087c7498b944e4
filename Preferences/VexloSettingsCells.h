// The settings bundle's cells: the header with the product's name and tagline, the two-line row
// of a report in the reports manager, and the switch whose on-state colour is the bundle's bar
// colour. Page definitions name them as "cellClass"; the reports manager sets the report row.
#pragma once

#include <memory>

#include "companion/KBControlTableCell.h"
#include "platform/preferences/PSTableCell.h"

class VexloPackageHeaderCell : public prefs::PSTableCell {
 public:
  static objc::Class* staticClass();
  explicit VexloPackageHeaderCell(std::shared_ptr<prefs::PSSpecifier> specifier);
  // As initWithSpecifier: a header cell with its text in place.
  static std::shared_ptr<VexloPackageHeaderCell> withSpecifier(
      std::shared_ptr<prefs::PSSpecifier> specifier);
  // The title line and the tagline line, centred with 4 points between them.
  void updateData();
  static constexpr double kHeight = 104;

 protected:
  void refreshFromSpecifier(const std::shared_ptr<prefs::PSSpecifier>&) override { updateData(); }
  void layoutOwnParts() override;
};

class VXMultiLabelCell : public prefs::PSTableCell {
 public:
  static objc::Class* staticClass();
  // Always the subtitle style: the name over the creation date.
  explicit VXMultiLabelCell(std::shared_ptr<prefs::PSSpecifier> specifier);

 protected:
  void refreshFromSpecifier(const std::shared_ptr<prefs::PSSpecifier>& specifier) override;
};

class VexloSwitchCell : public kbkit::KBControlTableCell {
 public:
  static objc::Class* staticClass();
  explicit VexloSwitchCell(std::shared_ptr<prefs::PSSpecifier> specifier);
};

// Registers the three cell classes by name.
void registerVexloSettingsCells();
