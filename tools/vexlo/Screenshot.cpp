#include "tools/vexlo/Screenshot.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIScreen.h"
#include "platform/quicklook/QLPreviewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITableView.h"

namespace vexlo_cli::screen {

using uikit::Color;

namespace {

constexpr double kWidth = 375;
constexpr double kHeight = 667;
constexpr double kStatusBar = 20;
constexpr double kBar = 44;
constexpr double kTabBar = 49;

const Color kBlue = Color::systemBlueColor();
const Color kGray = Color::rgb(0.43, 0.43, 0.45);
const Color kSeparator = Color::rgb(0.78, 0.78, 0.8);
const Color kBarBackground = Color::rgb(0.97, 0.97, 0.97);
const Color kGroupedBackground = Color::rgb(0.94, 0.94, 0.96);

void setColor(cairo_t* cr, const Color& color) {
  if (color.pattern && color.pattern->cairoSurface()) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(color.pattern->cairoSurface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, color.pattern->scale(), color.pattern->scale());
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return;
  }
  cairo_set_source_rgba(cr, color.rgba.red, color.rgba.green, color.rgba.blue, color.rgba.alpha);
}

void fill(cairo_t* cr, double x, double y, double w, double h, const Color& color) {
  setColor(cr, color);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void hairline(cairo_t* cr, double x1, double y, double x2) {
  fill(cr, x1, y, x2 - x1, 0.5, kSeparator);
}

enum class Align { Left, Center, Right };

struct TextStyle {
  double size = 17;
  bool bold = false;
  Color color = Color::rgb(0, 0, 0);
  Align align = Align::Left;
  bool wrap = false;
};

// Draws text in the box, vertically centred unless it wraps (then from the top); answers the
// height it took.
double text(cairo_t* cr, const std::string& value, double x, double y, double w, double h,
            const TextStyle& style) {
  if (value.empty() || w <= 0) return 0;
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
  pango_layout_context_changed(layout);
  PangoFontDescription* font = pango_font_description_copy(
      graphics::UIFont::systemFontOfSize(style.size).pangoDescription());
  if (style.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
  if (style.wrap) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  }
  pango_layout_set_alignment(layout, style.align == Align::Center  ? PANGO_ALIGN_CENTER
                                     : style.align == Align::Right ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_LEFT);
  pango_layout_set_text(layout, value.c_str(), -1);
  int widthUnits = 0, heightUnits = 0;
  pango_layout_get_size(layout, &widthUnits, &heightUnits);
  double height = heightUnits / static_cast<double>(PANGO_SCALE);
  double top = style.wrap ? y : y + (h - height) / 2;
  cairo_save(cr);
  setColor(cr, style.color);
  cairo_move_to(cr, x, top);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
  return height;
}

void image(cairo_t* cr, const graphics::UIImage& picture, double x, double y, double w, double h) {
  if (!picture.cairoSurface() || picture.pixelWidth() <= 0 || picture.pixelHeight() <= 0) return;
  // Fitted, keeping its proportions.
  double scale = std::min(w / picture.pixelWidth(), h / picture.pixelHeight());
  double dw = picture.pixelWidth() * scale, dh = picture.pixelHeight() * scale;
  cairo_save(cr);
  cairo_translate(cr, x + (w - dw) / 2, y + (h - dh) / 2);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, picture.cairoSurface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

void spinner(cairo_t* cr, double cx, double cy, double radius, const Color& color) {
  cairo_save(cr);
  cairo_set_line_width(cr, radius / 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 12; ++i) {
    double angle = i * M_PI / 6;
    Color shade = color;
    shade.rgba.alpha = 0.25 + 0.75 * i / 11.0;
    setColor(cr, shade);
    cairo_move_to(cr, cx + std::cos(angle) * radius * 0.5, cy + std::sin(angle) * radius * 0.5);
    cairo_line_to(cr, cx + std::cos(angle) * radius, cy + std::sin(angle) * radius);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void toggle(cairo_t* cr, const uikit::UISwitch& control, double x, double y) {
  Color on = control.onTintColor().value_or(Color::systemGreenColor());
  roundedRect(cr, x, y, 51, 31, 15.5);
  setColor(cr, control.isOn() ? on : Color::rgb(0.9, 0.9, 0.92));
  cairo_fill(cr);
  double knob = control.isOn() ? x + 35.5 : x + 15.5;
  cairo_arc(cr, knob, y + 15.5, 13.5, 0, 2 * M_PI);
  setColor(cr, Color::rgb(1, 1, 1));
  cairo_fill(cr);
  if (!control.isEnabled()) fill(cr, x, y, 51, 31, Color::rgb(1, 1, 1, 0.5));
}

// The chat items of the screen being drawn; the transcript's collection view draws them.
const std::vector<Item>* drawnItems = nullptr;

// The size a text takes at most w wide.
std::pair<double, double> measure(cairo_t* cr, const std::string& value, double w,
                                  const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
  pango_layout_context_changed(layout);
  PangoFontDescription* font = pango_font_description_copy(
      graphics::UIFont::systemFontOfSize(style.size).pangoDescription());
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, value.c_str(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  g_object_unref(layout);
  return {logical.width, logical.height};
}

std::string attachmentLabel(const Item& item) {
  static const char* const kinds[] = {"", "📄", "🎬", "🖼", "🎤"};
  const char* kind = item.mediaType >= 1 && item.mediaType <= 4 ? kinds[item.mediaType] : "📎";
  auto slash = item.attachment.find_last_of('/');
  return std::string(kind) + " " +
         (slash == std::string::npos ? item.attachment : item.attachment.substr(slash + 1));
}

// The transcript as a person sees it: the newest balloons at the bottom, own ones on the right in
// blue, the others' on the left in grey with the sender's name above a run of theirs in a group,
// and tick circles in the editing mode. Answers whether every item fitted.
bool transcript(cairo_t* cr, const std::vector<Item>& items, double left, double top, double w,
                double h) {
  constexpr double kMaxBalloon = 250, kPad = 12, kLine = 15;
  bool group = false;
  for (const auto& item : items) {
    if (!item.fromMe && !items.empty() && item.sender != items.front().sender) group = true;
  }
  double y = top + h - 8;
  for (size_t i = items.size(); i-- > 0;) {
    const Item& item = items[i];
    const bool attachment = !item.attachment.empty();
    const std::string shown = attachment ? attachmentLabel(item) : item.text;
    TextStyle body;
    body.size = kLine;
    body.wrap = true;
    body.color = item.fromMe ? Color::rgb(1, 1, 1) : Color::rgb(0, 0, 0);
    const double indent = item.editing ? 40 : 0;
    auto [textW, textH] = measure(cr, shown, kMaxBalloon - 2 * kPad, body);
    const double bw = std::min(kMaxBalloon, textW + 2 * kPad), bh = textH + 14;
    const bool named = group && !item.fromMe &&
                       (i == 0 || items[i - 1].sender != item.sender || items[i - 1].fromMe);
    // A balloon that reaches above the transcript is drawn too, cut by the clip, as on the phone.
    const bool partlyShown = y - (bh + (named ? 16 : 0)) < top;
    y -= bh;
    const double bx = item.fromMe ? left + w - 10 - bw : left + 10 + indent;
    roundedRect(cr, bx, y, bw, bh, std::min(17.0, bh / 2));
    setColor(cr, item.fromMe ? kBlue : Color::rgb(0.9, 0.9, 0.92));
    cairo_fill(cr);
    text(cr, shown, bx + kPad, y + 7, bw - 2 * kPad + 1, textH, body);
    if (item.editing && item.editable) {
      cairo_new_path(cr);
      cairo_arc(cr, left + 20, y + bh / 2, 11, 0, 2 * M_PI);
      setColor(cr, item.ticked ? kBlue : kSeparator);
      if (item.ticked) {
        cairo_fill(cr);
        TextStyle check;
        check.size = 13;
        check.bold = true;
        check.color = Color::rgb(1, 1, 1);
        check.align = Align::Center;
        text(cr, "✓", left + 9, y + bh / 2 - 11, 22, 22, check);
      } else {
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
      }
    }
    if (named) {
      TextStyle sender;
      sender.size = 11;
      sender.color = kGray;
      y -= 15;
      text(cr, item.sender, bx + 12, y, kMaxBalloon, 14, sender);
    }
    if (partlyShown) return false;
    y -= i > 0 && items[i - 1].sender != item.sender ? 10 : 3;
  }
  return true;
}

// Draws a view and its subviews with their frames, the view's origin at (x, y).
void drawView(cairo_t* cr, const std::shared_ptr<uikit::UIView>& view, double x, double y) {
  if (!view || view->isHidden() || view->alpha() <= 0.01) return;
  if (std::dynamic_pointer_cast<uikit::UITableView>(view)) return;  // drawn from the model
  if (std::dynamic_pointer_cast<uikit::UICollectionView>(view) && drawnItems) {
    const auto frame = view->frame();
    const double left = x + frame.origin.x, top = y + frame.origin.y;
    if (view->backgroundColor()) {
      fill(cr, left, top, frame.size.width, frame.size.height, *view->backgroundColor());
    }
    cairo_save(cr);
    cairo_rectangle(cr, left, top, frame.size.width, frame.size.height);
    cairo_clip(cr);
    // The header (load more) shows above the first item once the list is scrolled to its top.
    const bool fitted =
        transcript(cr, *drawnItems, left, top + 32, frame.size.width, frame.size.height - 32);
    for (const auto& child : view->subviews()) {
      if (fitted && !std::dynamic_pointer_cast<uikit::UICollectionViewCell>(child)) {
        drawView(cr, child, left, top);
      }
    }
    cairo_restore(cr);
    return;
  }
  const auto frame = view->frame();
  const double left = x + frame.origin.x, top = y + frame.origin.y;
  const double w = frame.size.width, h = frame.size.height;
  if (view->backgroundColor()) fill(cr, left, top, w, h, *view->backgroundColor());
  if (auto label = std::dynamic_pointer_cast<uikit::UILabel>(view)) {
    TextStyle style;
    style.size = label->font() ? label->font()->pointSize() : 17;
    style.bold = label->font() && label->font()->fontName().find("Bold") != std::string::npos;
    style.color = label->textColor().value_or(Color::rgb(0, 0, 0));
    style.align = label->textAlignment() == graphics::NSTextAlignment::Center  ? Align::Center
                  : label->textAlignment() == graphics::NSTextAlignment::Right ? Align::Right
                                                                               : Align::Left;
    style.wrap = label->numberOfLines() != 1;
    text(cr, label->text(), left, top, w, h, style);
  } else if (auto picture = std::dynamic_pointer_cast<uikit::UIImageView>(view)) {
    if (picture->image()) image(cr, *picture->image(), left, top, w, h);
  } else if (auto button = std::dynamic_pointer_cast<uikit::UIButton>(view)) {
    if (button->accessibilityLabel() == "Back" && !button->image()) {
      // A back button: its chevron, then its title (an unread count, say).
      TextStyle style;
      style.color = button->titleColor().value_or(kBlue);
      text(cr, "‹ " + button->title(), left + 4, top, w + 20, h, style);
    } else if (button->image()) {
      image(cr, *button->image(), left, top, w, h);
    } else {
      TextStyle style;
      style.color = button->isEnabled() ? button->titleColor().value_or(kBlue) : kGray;
      style.align = Align::Center;
      text(cr, button->title(), left, top, w, h, style);
    }
  } else if (auto control = std::dynamic_pointer_cast<uikit::UISwitch>(view)) {
    toggle(cr, *control, left, top + (h - 31) / 2);
  } else if (auto field = std::dynamic_pointer_cast<uikit::UITextField>(view)) {
    TextStyle style;
    style.color = field->text().empty() ? Color::rgb(0.7, 0.7, 0.72)
                                        : field->textColor().value_or(Color::rgb(0, 0, 0));
    style.align = field->textAlignment() == graphics::NSTextAlignment::Right    ? Align::Right
                  : field->textAlignment() == graphics::NSTextAlignment::Center ? Align::Center
                                                                                : Align::Left;
    text(cr, field->text().empty() ? field->placeholder() : field->text(), left, top, w, h, style);
    if (field->isFirstResponder()) fill(cr, left, top + h - 1, w, 1, kBlue);
  } else if (auto indicator = std::dynamic_pointer_cast<uikit::UIActivityIndicatorView>(view)) {
    if (indicator->isAnimating()) {
      spinner(cr, left + w / 2, top + h / 2, std::min(w, h) / 2, kGray);
    }
  }
  for (const auto& child : view->subviews()) drawView(cr, child, left, top);
}

// What a system item without a title shows: a simple glyph of its picture.
std::string glyph(const BarButton& button) {
  if (!button.title.empty()) return button.title;
  static const std::pair<const char*, const char*> kGlyphs[] = {
      {"Add", "+"},       {"Compose", "✎"},  {"Action", "⇪"},      {"Trash", "🗑"},
      {"Reply", "↩"},     {"Search", "⌕"},   {"Refresh", "↻"},     {"Stop", "✕"},
      {"Bookmarks", "☰"}, {"Organize", "▤"}, {"Camera", "◉"},      {"Play", "▶"},
      {"Pause", "❚❚"},    {"Rewind", "◀◀"},  {"FastForward", "▶▶"}};
  if (button.item->systemItem()) {
    for (const auto& [name, shown] : kGlyphs) {
      if (button.label == name) return shown;
    }
  }
  return button.label;
}

void barButtons(cairo_t* cr, const std::vector<BarButton>& buttons, double y, double h,
                bool rightSide, const Color& tint) {
  double x = rightSide ? kWidth - 8 : 8;
  for (const auto& button : buttons) {
    std::string title = glyph(button);
    bool isImage = button.item->image() != nullptr;
    double w = isImage ? 30 : std::max(30.0, 10.0 * static_cast<double>(title.size()) + 8);
    double left = rightSide ? x - w : x;
    if (isImage) {
      image(cr, *button.item->image(), left + 3, y + (h - 24) / 2, 24, 24);
    } else {
      TextStyle style;
      style.color = button.enabled ? button.item->tintColor().value_or(tint) : kGray;
      style.bold = button.item->style() == uikit::UIBarButtonItemStyle::Done;
      style.align = Align::Center;
      text(cr, title, left, y, w, h, style);
    }
    x = rightSide ? left - 6 : left + w + 6;
  }
}

void navigationBar(cairo_t* cr, const Navigation& bar) {
  std::optional<Color> background, titleColor, tint;
  if (bar.controller) {
    background = bar.controller->navigationBar()->effectiveBackground();
    titleColor = bar.controller->navigationBar()->effectiveTitleColor();
    tint = bar.controller->navigationBar()->tintColor();
  }
  fill(cr, 0, 0, kWidth, kStatusBar + kBar, background.value_or(kBarBackground));
  hairline(cr, 0, kStatusBar + kBar - 0.5, kWidth);
  TextStyle title;
  title.bold = true;
  title.align = Align::Center;
  title.color = titleColor.value_or(Color::rgb(0, 0, 0));
  text(cr, bar.title, 90, kStatusBar, kWidth - 180, kBar, title);
  Color barTint = tint.value_or(kBlue);
  if (bar.back) {
    TextStyle back;
    back.color = barTint;
    text(cr, "‹ " + *bar.back, 8, kStatusBar, 90, kBar, back);
  } else {
    barButtons(cr, bar.left, kStatusBar, kBar, false, barTint);
  }
  barButtons(cr, bar.right, kStatusBar, kBar, true, barTint);
}

void statusBar(cairo_t* cr) {
  TextStyle style;
  style.size = 12;
  style.bold = true;
  style.align = Align::Center;
  // A page over a dark bar asks for light content.
  if (uikit::UIApplication::sharedApplication().statusBarStyle() ==
      uikit::UIStatusBarStyle::LightContent) {
    style.color = Color::rgb(1, 1, 1);
  }
  text(cr, "9:41", 0, 0, kWidth, kStatusBar, style);
}

void accessory(cairo_t* cr, const Row& row, double y, double h) {
  TextStyle style;
  style.align = Align::Right;
  if (row.accessory == "disclosure") {
    style.color = Color::rgb(0.78, 0.78, 0.8);
    style.size = 22;
    text(cr, "›", kWidth - 40, y, 25, h, style);
  } else if (row.accessory == "checkmark") {
    style.color = kBlue;
    text(cr, "✓", kWidth - 40, y, 25, h, style);
  } else if (row.accessory == "detail") {
    style.color = kBlue;
    text(cr, "ⓘ", kWidth - 40, y, 25, h, style);
  }
}

double table(cairo_t* cr, const Model& model, double y, double bottom) {
  const bool grouped = model.groupedTable;
  TextStyle note;
  note.size = 13;
  note.color = kGray;
  for (size_t s = 0; s < model.sections->size() && y < bottom; ++s) {
    const auto& section = (*model.sections)[s];
    if (section.rows.empty() && section.header.empty() && section.footer.empty()) continue;
    if (grouped) {
      y += section.header.empty() ? (s == 0 ? 35 : 20) : 0;
      if (!section.header.empty()) {
        std::string header = section.header;
        for (auto& c : header) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        text(cr, header, 15, y + 20, kWidth - 30, 30, note);
        y += 55;
      }
    } else if (!section.header.empty()) {
      fill(cr, 0, y, kWidth, 28, kGroupedBackground);
      TextStyle header = note;
      header.bold = true;
      text(cr, section.header, 15, y, kWidth - 30, 28, header);
      y += 28;
    }
    if (grouped && !section.rows.empty()) hairline(cr, 0, y, kWidth);
    for (size_t r = 0; r < section.rows.size() && y < bottom; ++r) {
      const Row& row = section.rows[r];
      double h = model.table ? model.table->heightForRow(row.path) : 44;
      fill(cr, 0, y, kWidth, h,
           row.cell && row.cell->isSelected() ? Color::rgb(0.85, 0.85, 0.87) : Color::rgb(1, 1, 1));
      if (row.cell) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, y, kWidth, h);
        cairo_clip(cr);
        auto frame = row.cell->frame();
        frame.origin = {0, 0};
        frame.size.width = kWidth;
        frame.size.height = h;
        row.cell->setFrame(frame);
        row.cell->layoutIfNeeded();
        drawView(cr, row.cell, 0, y);
        cairo_restore(cr);
      }
      accessory(cr, row, y, h);
      bool last = r + 1 == section.rows.size();
      hairline(cr, last && grouped ? 0 : 15, y + h - 0.5, kWidth);
      y += h;
    }
    if (!section.footer.empty()) {
      TextStyle footer = note;
      footer.wrap = true;
      y += 6 + text(cr, section.footer, 15, y + 6, kWidth - 30, 100, footer) + 4;
    }
  }
  return y;
}

void bottomBar(cairo_t* cr, const std::vector<BarButton>& buttons, double y) {
  fill(cr, 0, y, kWidth, kBar, kBarBackground);
  hairline(cr, 0, y, kWidth);
  if (buttons.empty()) return;
  double slot = kWidth / static_cast<double>(buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    const auto& button = buttons[i];
    if (button.item->image()) {
      image(cr, *button.item->image(), slot * static_cast<double>(i) + (slot - 24) / 2, y + 10, 24,
            24);
      continue;
    }
    TextStyle style;
    style.color = button.enabled ? kBlue : kGray;
    style.align = Align::Center;
    text(cr, glyph(button), slot * static_cast<double>(i), y, slot, kBar, style);
  }
}

void tabBar(cairo_t* cr, const Model& model, double y) {
  fill(cr, 0, y, kWidth, kTabBar, kBarBackground);
  hairline(cr, 0, y, kWidth);
  double slot = kWidth / static_cast<double>(model.tabs.size());
  for (size_t i = 0; i < model.tabs.size(); ++i) {
    TextStyle style;
    style.size = 11;
    style.align = Align::Center;
    style.color = i == model.selectedTab ? kBlue : kGray;
    double x = slot * static_cast<double>(i);
    cairo_arc(cr, x + slot / 2, y + 16, 9, 0, 2 * M_PI);
    setColor(cr, style.color);
    cairo_fill(cr);
    text(cr, model.tabs[i], x, y + 28, slot, 16, style);
  }
}

void alert(cairo_t* cr, const Alert& shown) {
  fill(cr, 0, 0, kWidth, kHeight, Color::rgb(0, 0, 0, 0.4));
  TextStyle title;
  title.bold = true;
  title.align = Align::Center;
  title.wrap = true;
  TextStyle message;
  message.size = 13;
  message.align = Align::Center;
  message.wrap = true;
  TextStyle action;
  action.color = kBlue;
  action.align = Align::Center;
  if (shown.style == "sheet") {
    double rows = static_cast<double>(shown.actions.size());
    double headerHeight = shown.title.empty() && shown.message.empty() ? 0 : 60;
    double height = headerHeight + rows * 57;
    double top = kHeight - 10 - height;
    roundedRect(cr, 8, top, kWidth - 16, height, 13);
    setColor(cr, Color::rgb(0.97, 0.97, 0.97));
    cairo_fill(cr);
    if (headerHeight > 0) {
      TextStyle head = message;
      head.color = kGray;
      text(cr, shown.title + (shown.message.empty() ? "" : "\n" + shown.message), 16, top + 10,
           kWidth - 32, headerHeight - 20, head);
    }
    double y = top + headerHeight;
    for (const auto& title : shown.actions) {
      if (y > top) hairline(cr, 8, y, kWidth - 8);
      text(cr, title, 8, y, kWidth - 16, 57, action);
      y += 57;
    }
    return;
  }
  const double width = 270, left = (kWidth - width) / 2;
  // Measure by drawing off screen first would cost a second layout; the box grows downwards.
  double contentHeight = 20;
  cairo_push_group(cr);
  contentHeight += text(cr, shown.title, left + 16, 0, width - 32, 0, title);
  contentHeight += 4 + text(cr, shown.message, left + 16, 0, width - 32, 0, message) + 20;
  cairo_pattern_destroy(cairo_pop_group(cr));
  const bool sideBySide = shown.actions.size() == 2;
  double buttonsHeight = sideBySide ? 44 : 44 * static_cast<double>(shown.actions.size());
  double height = contentHeight + buttonsHeight;
  double top = (kHeight - height) / 2;
  roundedRect(cr, left, top, width, height, 13);
  setColor(cr, Color::rgb(0.97, 0.97, 0.97));
  cairo_fill(cr);
  double y = top + 20;
  y += text(cr, shown.title, left + 16, y, width - 32, 0, title);
  text(cr, shown.message, left + 16, y + 4, width - 32, 0, message);
  y = top + contentHeight;
  hairline(cr, left, y, left + width);
  if (sideBySide) {
    fill(cr, left + width / 2, y, 0.5, 44, kSeparator);
    text(cr, shown.actions[0], left, y, width / 2, 44, action);
    text(cr, shown.actions[1], left + width / 2, y, width / 2, 44, action);
    return;
  }
  for (size_t i = 0; i < shown.actions.size(); ++i) {
    if (i > 0) hairline(cr, left, y, left + width);
    text(cr, shown.actions[i], left, y, width, 44, action);
    y += 44;
  }
}

void hud(cairo_t* cr, const Hud& shown) {
  fill(cr, 0, 0, kWidth, kHeight, Color::rgb(0, 0, 0, 0.4));
  const double width = 270, height = 150, left = (kWidth - width) / 2, top = (kHeight - height) / 2;
  roundedRect(cr, left, top, width, height, 13);
  setColor(cr, Color::rgb(0.97, 0.97, 0.97));
  cairo_fill(cr);
  TextStyle title;
  title.bold = true;
  title.align = Align::Center;
  text(cr, shown.title, left + 16, top + 14, width - 32, 24, title);
  TextStyle message;
  message.size = 13;
  message.align = Align::Center;
  text(cr, shown.message, left + 16, top + 40, width - 32, 20, message);
  spinner(cr, left + width / 2, top + 100, 16, kGray);
}

void preview(cairo_t* cr, const Model& model, double top, double bottom) {
  fill(cr, 0, top, kWidth, bottom - top, Color::rgb(0.9, 0.9, 0.92));
  auto controller =
      std::dynamic_pointer_cast<quicklook::QLPreviewController>(model.previewController);
  const double scale = graphics::UIScreen::mainScreen().scale();
  auto page = controller ? controller->firstPage(static_cast<int>((kWidth - 40) * scale)) : nullptr;
  if (page) {
    image(cr, *page, 20, top + 20, kWidth - 40, bottom - top - 40);
    return;
  }
  TextStyle name;
  name.align = Align::Center;
  name.color = kGray;
  text(cr, model.navigation ? model.navigation->title : model.preview->path, 20, top, kWidth - 40,
       bottom - top, name);
}

}  // namespace

cairo_surface_t* drawScreen(const Model& model) {
  double scale = graphics::UIScreen::mainScreen().scale();
  if (!(scale >= 1 && scale <= 4)) scale = 2;
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth * scale), static_cast<int>(kHeight * scale));
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);

  fill(cr, 0, 0, kWidth, kHeight,
       model.groupedTable && !model.preview ? kGroupedBackground : Color::rgb(1, 1, 1));
  double top = kStatusBar;
  if (model.navigation) {
    navigationBar(cr, *model.navigation);
    top += kBar;
  }
  statusBar(cr);
  double bottom = kHeight - (model.toolbar.empty() ? 0 : kBar) - (model.tabs.empty() ? 0 : kTabBar);

  cairo_save(cr);
  cairo_rectangle(cr, 0, top, kWidth, bottom - top);
  cairo_clip(cr);
  if (model.preview) {
    preview(cr, model, top, bottom);
  } else {
    double y = top;
    if (model.sections) y = table(cr, model, y, bottom);
    if (model.content && model.content->isViewLoaded()) {
      drawnItems = model.items ? &*model.items : nullptr;
      auto view = model.content->view();
      for (const auto& child : view->subviews()) {
        // The navigation controller's own bars are drawn above, and a table's cells with its rows.
        if (std::dynamic_pointer_cast<uikit::UINavigationBar>(child) ||
            std::dynamic_pointer_cast<uikit::UIToolbar>(child) ||
            (model.sections && std::dynamic_pointer_cast<uikit::UITableViewCell>(child))) {
          continue;
        }
        drawView(cr, child, view->frame().origin.x, view->frame().origin.y);
      }
      drawnItems = nullptr;
    }
  }
  cairo_restore(cr);

  if (!model.toolbar.empty()) bottomBar(cr, model.toolbar, bottom);
  if (!model.tabs.empty()) tabBar(cr, model, kHeight - kTabBar);
  if (model.alert) alert(cr, *model.alert);
  if (model.hud) hud(cr, *model.hud);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

bool writeScreenshot(const Model& model, const std::string& path, std::string* error) {
  cairo_surface_t* surface = drawScreen(model);
  std::string temporary = path + ".part";
  cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::remove(temporary.c_str());
    *error = "cannot write '" + path + "': " + cairo_status_to_string(status);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    *error = "cannot write '" + path + "': " + ec.message();
    return false;
  }
  return true;
}

}  // namespace vexlo_cli::screen
