// How a table lists and draws itself: sections of rows made by its cells, as a person scrolling
// it reads them.
#include <algorithm>
#include <cctype>

#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UITableView.h"

namespace uikit {

namespace {

// Gives the short name stored in Row.accessory, which drawAccessory matches on. Both detail kinds
// share one name, and None gives a name that drawAccessory draws nothing for.
std::string accessoryName(UITableViewCellAccessoryType type) {
  switch (type) {
    case UITableViewCellAccessoryType::DisclosureIndicator:
      return "disclosure";
    case UITableViewCellAccessoryType::Checkmark:
      return "checkmark";
    case UITableViewCellAccessoryType::DetailDisclosureButton:
    case UITableViewCellAccessoryType::DetailButton:
      return "detail";
    case UITableViewCellAccessoryType::None:
      break;
  }
  return "";
}

// Depth-first search for a switch that is drawn. A hidden or near-transparent view (alpha at most
// 0.01) cuts off its whole subtree, so a switch inside a hidden container is not reported.
std::shared_ptr<UISwitch> firstSwitch(const std::shared_ptr<UIView>& view) {
  if (!view || view->isHidden() || view->alpha() <= 0.01) return nullptr;
  if (auto toggle = std::dynamic_pointer_cast<UISwitch>(view)) return toggle;
  for (const auto& child : view->subviews()) {
    if (auto toggle = firstSwitch(child)) return toggle;
  }
  return nullptr;
}

// The glyph sits right-aligned in a 25-point box whose left edge is 40 points in from the row's
// right edge. For a row at x 0 that is 375 wide, the box spans x 335 to 360.
void drawAccessory(UIGraphicsContext& context, const Row& row, CGRect rect) {
  TextStyle style;
  style.align = TextAlign::Right;
  const CGRect box =
      CGRect::make(rect.origin.x + rect.size.width - 40, rect.origin.y, 25, rect.size.height);
  if (row.accessory == "disclosure") {
    style.color = palette::separator();
    style.size = 22;
    context.text("›", box, style);
  } else if (row.accessory == "checkmark") {
    style.color = palette::tint();
    context.text("✓", box, style);
  } else if (row.accessory == "detail") {
    style.color = palette::tint();
    context.text("ⓘ", box, style);
  }
}

// The red circle with a white bar that deletes a row in the editing mode.
void drawDeleteControl(UIGraphicsContext& context, double x, double centreY) {
  // The circle has radius 11 with its left edge at x. The 12 by 2.5 bar runs from x+5 to x+17, so
  // it is centred on the circle.
  context.fillCircle({x + 11, centreY}, 11, palette::destructive());
  context.fill(CGRect::make(x + 5, centreY - 1.25, 12, 2.5), Color::rgb(1, 1, 1));
}

}  // namespace

// Fills in the cell's part of a row. The row is only enabled if the cell takes touches and any
// visible switch inside the cell is itself enabled.
void UITableViewCell::describeRow(Row& row) {
  if (textLabel_) row.text = textLabel_->text();
  if (detailTextLabel_) row.detail = detailTextLabel_->text();
  row.accessory = accessoryName(accessoryType_);
  row.enabled = userInteractionEnabled();
  row.toggle = firstSwitch(std::static_pointer_cast<UIView>(self()));
  if (row.toggle) {
    row.switchOn = row.toggle->isOn();
    row.enabled = row.enabled && row.toggle->isEnabled();
  }
}

// Asks the data source section by section. kMaxListedRows caps the rows of all sections together,
// so once the budget runs out, later sections are still listed with their header and footer but no
// rows.
std::vector<Section> UITableView::listedSections() {
  std::vector<Section> sections;
  size_t budget = kMaxListedRows;
  for (int64_t s = 0; s < numberOfSections(); ++s) {
    Section section;
    section.header = titleForHeaderInSection(s);
    section.footer = titleForFooterInSection(s);
    for (int64_t r = 0; r < numberOfRowsInSection(s) && budget > 0; ++r, --budget) {
      Row row;
      row.path = {s, r};
      // A null cell still yields a row with its path, so row positions stay in step with the data
      // source.
      row.cell = cellForRowAtIndexPath(row.path);
      if (row.cell) row.cell->describeRow(row);
      // Short-circuits: canDeleteRow is only asked while editing.
      row.deletable = isEditing() && canDeleteRow(row.path);
      section.rows.push_back(std::move(row));
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

void UITableView::describe(ScreenDescription& screen) {
  // describeHierarchy visits views depth-first, so the first table reached fills the listing and
  // later tables leave it untouched.
  if (screen.sections) return;  // the first table on screen is the one listed
  screen.table = std::static_pointer_cast<UITableView>(self());
  screen.groupedTable = style_ == UITableViewStyle::Grouped;
  screen.sections = listedSections();
}

void UITableView::drawHierarchy(UIGraphicsContext& context, CGPoint origin) {
  if (isHidden() || alpha() <= 0.01) return;
  const CGRect area = context.visibleArea();
  // A table with zero width, not yet laid out, takes the visible area's width.
  const double width = frame().size.width > 0 ? frame().size.width : area.size.width;
  const double left = origin.x + frame().origin.x;
  const double bottom = area.origin.y + area.size.height;
  // Rows are laid out from the table's top or from the top of the visible area, whichever is
  // lower. The first section is therefore never placed above the area.
  double y = std::max(origin.y + frame().origin.y, area.origin.y);
  const bool grouped = style_ == UITableViewStyle::Grouped;
  if (grouped) {
    context.fill(CGRect::make(left, y, width, bottom - y), palette::groupedBackground());
  } else if (backgroundColor()) {
    context.fill(CGRect::make(left, y, width, bottom - y), *backgroundColor());
  }
  TextStyle note;
  note.size = 13;
  note.color = palette::secondaryText();
  const auto sections = listedSections();
  for (size_t s = 0; s < sections.size() && y < bottom; ++s) {
    const Section& section = sections[s];
    // A section with no rows, header or footer takes no space at all.
    if (section.rows.empty() && section.header.empty() && section.footer.empty()) continue;
    if (grouped) {
      // In a grouped table, a headerless section gets a 35-point gap when it is first and 20
      // otherwise. A header is drawn 20 points down in capitals and takes 55 points in all.
      y += section.header.empty() ? (s == 0 ? 35 : 20) : 0;
      if (!section.header.empty()) {
        std::string header = section.header;
        // The cast to unsigned char keeps std::toupper defined for bytes above 127.
        for (auto& c : header) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        context.text(header, CGRect::make(left + 15, y + 20, width - 30, 30), note);
        y += 55;
      }
    } else if (!section.header.empty()) {
      // In a plain table, a header is a 28-point bar in the grouped background colour with bold
      // text.
      context.fill(CGRect::make(left, y, width, 28), palette::groupedBackground());
      TextStyle header = note;
      header.bold = true;
      context.text(section.header, CGRect::make(left + 15, y, width - 30, 28), header);
      y += 28;
    }
    if (grouped && !section.rows.empty()) context.hairline(left, y, left + width);
    for (size_t r = 0; r < section.rows.size() && y < bottom; ++r) {
      const Row& row = section.rows[r];
      const double h = heightForRow(row.path);
      const CGRect rowRect = CGRect::make(left, y, width, h);
      // A cell without a background of its own is white; one with a clear background shows
      // what is behind it.
      if (row.cell && row.cell->isSelected()) {
        // A selected cell gets a light grey fill whatever its own background is.
        context.fill(rowRect, Color::rgb(0.85, 0.85, 0.87));
      } else if (!row.cell || !row.cell->backgroundColor()) {
        context.fill(rowRect, Color::rgb(1, 1, 1));
      }
      // A deletable row pushes its cell 38 points right to make room for the delete control drawn
      // at left+12.
      const double indent = row.deletable ? 38 : 0;
      if (row.deletable) drawDeleteControl(context, left + 12, y + h / 2);
      if (row.cell) {
        // The cell is clipped to its row and framed at the origin, sized to the row less the
        // indent, so only the origin passed to drawHierarchy places it. Layout runs before drawing
        // so its parts fit that size.
        context.saveClipped(CGRect::make(left + indent, y, width - indent, h));
        row.cell->setFrame(CGRect::make(0, 0, width - indent, h));
        row.cell->layoutIfNeeded();
        row.cell->drawHierarchy(context, {left + indent, y});
        context.restore();
      }
      // The accessory uses the full row rectangle, so the editing indent does not move it.
      drawAccessory(context, row, rowRect);
      const bool last = r + 1 == section.rows.size();
      // Separators are inset by 15 points plus any indent. Under a grouped section's last row the
      // separator spans the full width.
      context.hairline(last && grouped ? left : left + 15 + indent, y + h - 0.5, left + width);
      y += h;
    }
    if (!section.footer.empty()) {
      TextStyle footer = note;
      footer.wrap = true;
      // The footer wraps inside a box up to 100 tall. y advances by 6 above it, plus the height
      // context.text returns, plus 4 below.
      y += 6 +
           context.text(section.footer, CGRect::make(left + 15, y + 6, width - 30, 100), footer) +
           4;
    }
  }
  // Views the table holds besides its cells (a label over it, say) lie on top.
  const CGPoint at{left, origin.y + frame().origin.y};
  // A copy, since drawing a child may change the list. Cells are skipped because they were already
  // drawn as rows.
  auto children = subviews();
  for (const auto& child : children) {
    if (!std::dynamic_pointer_cast<UITableViewCell>(child)) child->drawHierarchy(context, at);
  }
}

}  // namespace uikit
