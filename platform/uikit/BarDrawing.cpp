// How bars draw and describe themselves: bar button items, the navigation bar and toolbars.
#include <cairo.h>

#include <algorithm>

#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UINavigationController.h"

namespace uikit {

namespace {

// What a system item without a title shows: a simple glyph of its picture.
std::string glyphOf(const UIBarButtonItem& item) {
  // A linear search. System items not in this table fall through to the item's label.
  static const std::pair<UIBarButtonSystemItem, const char*> kGlyphs[] = {
      {UIBarButtonSystemItem::Add, "+"},         {UIBarButtonSystemItem::Compose, "✎"},
      {UIBarButtonSystemItem::Action, "⇪"},      {UIBarButtonSystemItem::Trash, "🗑"},
      {UIBarButtonSystemItem::Reply, "↩"},       {UIBarButtonSystemItem::Search, "⌕"},
      {UIBarButtonSystemItem::Refresh, "↻"},     {UIBarButtonSystemItem::Stop, "✕"},
      {UIBarButtonSystemItem::Bookmarks, "☰"},   {UIBarButtonSystemItem::Organize, "▤"},
      {UIBarButtonSystemItem::Camera, "◉"},      {UIBarButtonSystemItem::Play, "▶"},
      {UIBarButtonSystemItem::Pause, "❚❚"},      {UIBarButtonSystemItem::Rewind, "◀◀"},
      {UIBarButtonSystemItem::FastForward, "▶▶"}};
  // A glyph is used only for a system item listed in the table.
  if (auto system = item.systemItem()) {
    for (const auto& [which, shown] : kGlyphs) {
      if (*system == which) return shown;
    }
  }
  return item.label();
}

// The system's share picture: a tray open at the top with an arrow rising out of it.
void drawActionPicture(UIGraphicsContext& context, CGRect box, const Color& color) {
  // Draws straight through cairo. Save and restore keep the line width, join and cap from leaking
  // into later drawing. Coordinates are relative to the box centre: the tray is 16 wide, from cy-4
  // to cy+10, with an 8-point opening between cx-4 and cx+4. The arrow shaft runs up from cy+4 to
  // cy-12, with its head reaching 4 points to each side.
  cairo_t* cr = context.cairo();
  const double cx = box.origin.x + box.size.width / 2, cy = box.origin.y + box.size.height / 2;
  cairo_save(cr);
  context.setColor(color);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, cx - 4, cy - 4);
  cairo_line_to(cr, cx - 8, cy - 4);
  cairo_line_to(cr, cx - 8, cy + 10);
  cairo_line_to(cr, cx + 8, cy + 10);
  cairo_line_to(cr, cx + 8, cy - 4);
  cairo_line_to(cr, cx + 4, cy - 4);
  cairo_stroke(cr);
  cairo_move_to(cr, cx, cy + 4);
  cairo_line_to(cr, cx, cy - 12);
  cairo_move_to(cr, cx - 4, cy - 8);
  cairo_line_to(cr, cx, cy - 12);
  cairo_line_to(cr, cx + 4, cy - 8);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A disabled item is grey regardless of tint. Otherwise the item's own tint overrides the bar's
// tint.
TextStyle itemStyle(const UIBarButtonItem& item, const Color& tint) {
  TextStyle style;
  style.color = item.isEnabled() ? item.tintColor().value_or(tint) : palette::placeholder();
  style.bold = item.style() == UIBarButtonItemStyle::Done;
  style.align = TextAlign::Center;
  return style;
}

// A non-empty title wins. The glyph, or the label, is shown only when the title is empty.
std::string shownText(const UIBarButtonItem& item) {
  const std::string title = item.displayTitle();
  return title.empty() ? glyphOf(item) : title;
}

// Null entries and spaces are skipped, so the listing holds only items that can be tapped. The
// label is what a tap matches, and displayTitle is what is read.
std::vector<BarButton> listed(const BarItems& items) {
  std::vector<BarButton> buttons;
  for (const auto& item : items) {
    if (!item || item->isSpace()) continue;
    buttons.push_back(BarButton{item->label(), item->displayTitle(), item->isEnabled(), item});
  }
  return buttons;
}

// Draws the items from x towards the middle: rightwards, or leftwards from the right edge.
void drawSide(UIGraphicsContext& context, const BarItems& items, double x, double y, double h,
              bool fromRight, const Color& tint) {
  const auto ordered = items;
  for (const auto& item : ordered) {
    if (!item || item->isSpace()) continue;
    // Each item takes its drawn width, with 6 points between items. Example from the right with x
    // 312 and widths 30 then 50: the items span 282..312 and 226..276.
    const double w = item->drawnWidth(context);
    const double left = fromRight ? x - w : x;
    item->draw(context, CGRect::make(left, y, w, h), tint);
    x = fromRight ? left - 6 : left + w + 6;
  }
}

}  // namespace

// The order of checks matters. Spaces come first, then a custom view (at least 30), then a fixed
// 30 for an image or the Action picture, then 62 for Back. Otherwise the text is measured with up
// to 300 points of width, plus 12 padding, with a minimum of 30. Colour does not change width, so
// a default Color is used.
double UIBarButtonItem::drawnWidth(UIGraphicsContext& context) const {
  if (systemItem_ == UIBarButtonSystemItem::FlexibleSpace) return 0;
  if (systemItem_ == UIBarButtonSystemItem::FixedSpace) return 8;
  if (customView_) return std::max(30.0, customView_->frame().size.width);
  if (image_ || systemItem_ == UIBarButtonSystemItem::Action) return 30;
  if (systemItem_ == UIBarButtonSystemItem::Back) return 62;
  TextStyle style = itemStyle(*this, Color());
  return std::max(30.0, context.measure(shownText(*this), 300, style).width + 12);
}

void UIBarButtonItem::draw(UIGraphicsContext& context, CGRect box, const Color& tint) const {
  if (isSpace()) return;
  if (customView_) {
    const CGRect f = customView_->frame();
    // The offset subtracts the custom view's own frame origin so that its frame lands centred in
    // the box. Example: a box at x 100, 40 wide, and a view frame at x 5, 30 wide, give an offset
    // of 100, putting the view at 105..135.
    customView_->drawHierarchy(context,
                               {box.origin.x - f.origin.x + (box.size.width - f.size.width) / 2,
                                box.origin.y - f.origin.y + (box.size.height - f.size.height) / 2});
    return;
  }
  if (image_) {
    // A 24-point picture, centred in the box.
    context.image(*image_, CGRect::make(box.origin.x + (box.size.width - 24) / 2,
                                        box.origin.y + (box.size.height - 24) / 2, 24, 24));
    return;
  }
  const TextStyle style = itemStyle(*this, tint);
  // An image, checked above, takes precedence over the Action picture.
  if (systemItem_ == UIBarButtonSystemItem::Action) {
    drawActionPicture(context, box, style.color);
    return;
  }
  // The Back item draws a chevron in a 16-point column, raised 3 points, and the word "Back" 18
  // points to the right. The item's own title is not used.
  if (systemItem_ == UIBarButtonSystemItem::Back) {
    TextStyle chevron = style;
    chevron.size = 32;
    chevron.align = TextAlign::Left;
    context.text("‹", CGRect::make(box.origin.x, box.origin.y - 3, 16, box.size.height), chevron);
    TextStyle text = style;
    text.align = TextAlign::Left;
    context.text(
        "Back", CGRect::make(box.origin.x + 18, box.origin.y, box.size.width - 18, box.size.height),
        text);
    return;
  }
  context.text(shownText(*this), box, style);
}

void UINavigationBar::drawRect(UIGraphicsContext& context, CGRect rect) {
  // The bar's colour reaches up under the status bar.
  const CGRect backdrop =
      CGRect::make(rect.origin.x, 0, rect.size.width, rect.origin.y + rect.size.height);
  // The fill uses the bar's effective background, or the default bar colour when there is none.
  context.fill(backdrop, effectiveBackground().value_or(palette::barBackground()));
  // The bottom hairline sits half a point inside the bar.
  context.hairline(rect.origin.x, rect.origin.y + rect.size.height - 0.5,
                   rect.origin.x + rect.size.width);
  auto navigation = navigationController();
  auto top = navigation ? navigation->topViewController() : nullptr;
  // Without a navigation controller or a top controller, only the background and hairline are
  // drawn.
  if (!top) return;
  auto item = top->navigationItem();
  const Color barTint = tintColor().value_or(palette::tint());
  const double y = rect.origin.y, h = rect.size.height, w = rect.size.width;
  // A title view is centred in the bar. Plain title text is confined to the middle, leaving 90
  // points on each side for the bar items.
  if (auto titleView = item->titleView()) {
    const CGRect f = titleView->frame();
    titleView->drawHierarchy(context, {rect.origin.x + (w - f.size.width) / 2 - f.origin.x,
                                       y + (h - f.size.height) / 2 - f.origin.y});
  } else {
    TextStyle title;
    title.bold = true;
    title.align = TextAlign::Center;
    title.color = effectiveTitleColor().value_or(Color::rgb(0, 0, 0));
    context.text(item->title(), CGRect::make(rect.origin.x + 90, y, w - 180, h), title);
  }
  // When the navigation controller reports a back title, the back chevron and title take the left
  // side instead of the left bar items. The title gets an 80-point box.
  if (auto back = navigation->backButtonTitle()) {
    TextStyle chevron;
    chevron.size = 32;
    chevron.color = barTint;
    context.text("‹", CGRect::make(rect.origin.x + 8, y - 3, 16, h), chevron);
    TextStyle text;
    text.color = barTint;
    context.text(*back, CGRect::make(rect.origin.x + 26, y, 80, h), text);
  } else {
    drawSide(context, item->leftBarButtonItems(), rect.origin.x + 8, y, h, false, barTint);
  }
  // Right items are always laid out from 8 points inside the right edge, moving leftwards.
  drawSide(context, item->rightBarButtonItems(), rect.origin.x + w - 8, y, h, true, barTint);
}

// Nothing is described unless there is a top controller. Both sides are listed through listed(),
// and the back title and controller are recorded alongside them.
void UINavigationBar::describe(ScreenDescription& screen) {
  auto navigation = navigationController();
  auto top = navigation ? navigation->topViewController() : nullptr;
  if (!top) return;
  auto item = top->navigationItem();
  Navigation bar;
  bar.title = item->title();
  bar.left = listed(item->leftBarButtonItems());
  bar.right = listed(item->rightBarButtonItems());
  bar.back = navigation->backButtonTitle();
  bar.controller = navigation;
  screen.navigation = std::move(bar);
}

// The items come from the owning navigation controller's top controller when there is one.
// Otherwise the toolbar's own items_ are used.
BarItems UIToolbar::items() const {
  auto navigation = owner_.get();
  auto top = navigation ? navigation->topViewController() : nullptr;
  return top ? top->toolbarItems() : items_;
}

// Two passes. The first sums the widths of fixed items and counts flexible spaces. The second
// shares the room that is left equally among the flexible spaces. Example: width 320 with items of
// 30 and 50 and one flexible space between them gives room = 320 - 16 - 80 - 8 = 216. The items
// land at 8..38 and 262..312.
void UIToolbar::drawRect(UIGraphicsContext& context, CGRect rect) {
  context.fill(rect, backgroundColor().value_or(palette::barBackground()));
  context.hairline(rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width);
  const BarItems shown = items();
  double fixed = 0;
  size_t flexible = 0, drawn = 0;
  for (const auto& item : shown) {
    if (!item) continue;
    if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
      ++flexible;
    } else {
      fixed += item->drawnWidth(context);
      ++drawn;
    }
  }
  const double spacing = 8;
  const double room = rect.size.width - 2 * spacing - fixed -
                      spacing * static_cast<double>(drawn > 0 ? drawn - 1 : 0);
  // Negative room is clamped to 0, so flexible spaces never pull items back. Fixed items can then
  // run past the right edge.
  const double share = flexible > 0 ? std::max(0.0, room) / static_cast<double>(flexible) : 0;
  double x = rect.origin.x + spacing;
  const Color tint = tintColor().value_or(palette::tint());
  for (const auto& item : shown) {
    if (!item) continue;
    if (item->systemItem() == UIBarButtonSystemItem::FlexibleSpace) {
      // A flexible space adds only its share, with no 8-point spacing after it.
      x += share;
      continue;
    }
    const double w = item->drawnWidth(context);
    item->draw(context, CGRect::make(x, rect.origin.y, w, rect.size.height), tint);
    x += w + spacing;
  }
}

void UIToolbar::describe(ScreenDescription& screen) {
  // Only the first toolbar to describe itself fills the listing. Later ones leave it as it is.
  if (screen.toolbar.empty()) screen.toolbar = listed(items());
}

}  // namespace uikit
