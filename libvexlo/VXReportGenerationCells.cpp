/*
 * Registers three table cell classes with the objc runtime as subclasses of UITableViewCell, each
 * one the first time its staticClass is asked for. The two style classes only fix the style passed
 * to the base constructor. The loading cell builds its label and indicator in the constructor,
 * leaves their frames unset, and overrides layoutSubviews so that after the base layout
 * layoutLoadingCell finds both parts by tag and places them. VXRegisterReportGenerationCells gives
 * the table a factory per reuse identifier, so a dequeue of an unknown identifier makes one of
 * these cells.
 */
#include "libvexlo/VXReportGenerationCells.h"

#include "platform/foundation/Bundle.h"
#include "platform/uikit/UIKit.h"
#include "platform/uikit/UILabel.h"

namespace {

using uikit::CGRect;

// UIKit's classes are registered first so that "UITableViewCell" exists as a base class before the
// subclass named here is registered against it.
objc::Class* cellClass(const char* name) {
  uikit::registerClasses();
  return objc::registerClass(name, "UITableViewCell");
}

void layoutLoadingCell(uikit::UITableViewCell& cell) {
  const CGRect frame = cell.frame();
  auto label = std::dynamic_pointer_cast<uikit::UILabel>(cell.viewWithTag(kVXLoadingLabelTag));
  auto indicator = std::dynamic_pointer_cast<uikit::UIActivityIndicatorView>(
      cell.viewWithTag(kVXLoadingIndicatorTag));
  if (!label || !indicator) return;
  // The content view is put back into the cell at index 0, behind the cell's other subviews,
  // whenever the cell is not its direct superview.
  if (cell.contentView()->superview().get() != &cell)
    cell.insertSubviewAtIndex(cell.contentView(), 0);
  // The label is a fixed 100 x 25 box centred in the cell, and the 25 x 25 indicator sits 30
  // points left of it (a 5-point gap). For a 320 x 44 cell: x = 110, y = 9.5, indicator at x = 80.
  const double x = (frame.size.width - 100) / 2;
  const double y = (frame.size.height - 25) / 2;
  label->setFrame(CGRect::make(x, y, 100, 25));
  // The text is set again on every layout pass.
  label->setText(ns::Bundle::mainBundle().localizedString("Loading", ""));
  indicator->setFrame(CGRect::make(x - 30, y, 25, 25));
  indicator->startAnimating();
}

}  // namespace

objc::Class* VXUITableViewCellStyleValue1::staticClass() {
  // A function-local static, so the class is registered once per process however many cells are
  // made.
  static objc::Class* cls = cellClass("VXUITableViewCellStyleValue1");
  return cls;
}

VXUITableViewCellStyleValue1::VXUITableViewCellStyleValue1(std::string reuseIdentifier)
    : UITableViewCell(uikit::UITableViewCellStyle::Value1, std::move(reuseIdentifier),
                      staticClass()) {}

objc::Class* VXUITableViewCellStyleSubtitle::staticClass() {
  static objc::Class* cls = cellClass("VXUITableViewCellStyleSubtitle");
  return cls;
}

VXUITableViewCellStyleSubtitle::VXUITableViewCellStyleSubtitle(std::string reuseIdentifier)
    : UITableViewCell(uikit::UITableViewCellStyle::Subtitle, std::move(reuseIdentifier),
                      staticClass()) {}

objc::Class* VXLoadingTableViewCell::staticClass() {
  // The override is defined inside the one-time initializer, so layoutSubviews is added to the
  // class exactly once; the captured class makes sendSuper start its lookup above this class.
  static objc::Class* cls = [] {
    objc::Class* c = cellClass("VXLoadingTableViewCell");
    c->define("layoutSubviews",
              [c](const objc::id& self, std::string_view cmd, const objc::Args& args) {
                objc::sendSuper(self, c, cmd, args);
                // A receiver that is not a table cell gets only the base layout.
                if (auto cell = std::dynamic_pointer_cast<uikit::UITableViewCell>(self)) {
                  layoutLoadingCell(*cell);
                }
                return ns::Value();
              });
    return c;
  }();
  return cls;
}

VXLoadingTableViewCell::VXLoadingTableViewCell(std::string reuseIdentifier,
                                               uikit::UITableViewCellStyle style)
    : UITableViewCell(style, std::move(reuseIdentifier), staticClass()) {
  // The tags are how layoutLoadingCell finds the parts later; frames are left to the layout pass.
  auto label = std::make_shared<uikit::UILabel>();
  label->setTag(kVXLoadingLabelTag);
  label->setTextAlignment(graphics::NSTextAlignment::Center);
  label->setTextColor(uikit::Color::lightGrayColor());
  label->setFont(graphics::UIFont::systemFontOfSize(15));
  auto indicator =
      std::make_shared<uikit::UIActivityIndicatorView>(uikit::UIActivityIndicatorViewStyle::Gray);
  indicator->setTag(kVXLoadingIndicatorTag);
  contentView()->addSubview(label);
  contentView()->addSubview(indicator);
}

void VXRegisterReportGenerationCells(uikit::UITableView& table) {
  table.registerCellClass(kVXCriteriaCellIdentifier, [](const std::string& identifier) {
    return std::make_shared<VXUITableViewCellStyleValue1>(identifier);
  });
  table.registerCellClass(kVXReportCellIdentifier, [](const std::string& identifier) {
    return std::make_shared<VXUITableViewCellStyleSubtitle>(identifier);
  });
  table.registerCellClass(kVXLoadingCellIdentifier, [](const std::string& identifier) {
    auto cell = std::make_shared<VXLoadingTableViewCell>(identifier);
    // The factory adds the content view to the cell directly before handing it to the table.
    cell->addSubview(cell->contentView());
    return cell;
  });
}
