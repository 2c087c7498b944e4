/*
 * Draws into a cairo context. Colours become either a flat RGBA source or a repeating picture
 * pattern. Text is laid out by pango in the system font, and pictures are scaled to fit and
 * centred in their box. Each text call builds a fresh layout, uses it and releases it. The fill
 * and circle calls leave their colour as the source afterwards, while text, image and spinner save
 * and restore the cairo state; saveClipped pushes a state that restore must pop.
 */
#include "platform/uikit/UIGraphics.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIFont.h"

namespace uikit {

namespace {

// A layout in the system font at the style's size, 72 points to the inch as the context is.
PangoLayout* layoutFor(cairo_t* cr, const std::string& value, double width,
                       const TextStyle& style) {
  // A new layout each call; the caller must release it with g_object_unref.
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // At 72 dots per inch one font point equals one context unit; the context_changed call makes the
  // layout pick up the new resolution.
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), 72);
  pango_layout_context_changed(layout);
  // Bold is set on a copy so the shared system font description stays unchanged; the layout keeps
  // its own copy, so freeing this one is fine.
  PangoFontDescription* font = pango_font_description_copy(
      graphics::UIFont::systemFontOfSize(style.size).pangoDescription());
  if (style.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // Pango widths are in units of PANGO_SCALE (1024 per point), so a width of 100 becomes 102400.
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  // Wrapped text breaks between words, or inside a word too long for a line; unwrapped text stays
  // on one line, newlines included, and ends in an ellipsis when too wide.
  if (style.wrap) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  }
  pango_layout_set_alignment(layout, style.align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                     : style.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                       : PANGO_ALIGN_LEFT);
  // Text from the device may hold invalid UTF-8, which pango would refuse whole.
  if (g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) {
    pango_layout_set_text(layout, value.data(), static_cast<int>(value.size()));
  } else {
    // GLib replaces each bad byte run with U+FFFD; the -1 length tells pango the copy is
    // nul-terminated.
    gchar* valid = g_utf8_make_valid(value.data(), static_cast<gssize>(value.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
  }
  return layout;
}

// Four quarter-circle corners, clockwise from the top-right in cairo's downward y axis;
// new_sub_path keeps the first arc from joining an earlier point.
void roundedPath(cairo_t* cr, CGRect rect, double r) {
  const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

void UIGraphicsContext::setColor(const Color& color) {
  // A pattern whose picture has no surface falls back to the flat RGBA values.
  if (color.pattern && color.pattern->cairoSurface()) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(color.pattern->cairoSurface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t matrix;
    // The matrix maps user space to pattern space, so with scale() 2 a 200-pixel tile spans 100
    // units; cairo_set_source holds its own reference, so destroying the pattern here is fine.
    cairo_matrix_init_scale(&matrix, color.pattern->scale(), color.pattern->scale());
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
    return;
  }
  cairo_set_source_rgba(cr_, color.rgba.red, color.rgba.green, color.rgba.blue, color.rgba.alpha);
}

void UIGraphicsContext::fill(CGRect rect, const Color& color) {
  setColor(color);
  cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_fill(cr_);
}

void UIGraphicsContext::fillRounded(CGRect rect, double radius, const Color& color) {
  // The path is built first; setting the source does not touch it.
  roundedPath(cr_, rect, radius);
  setColor(color);
  cairo_fill(cr_);
}

void UIGraphicsContext::strokeCircle(CGPoint center, double radius, double width,
                                     const Color& color) {
  // Starting a new path stops a leftover current point from drawing a line to the arc.
  cairo_new_path(cr_);
  cairo_arc(cr_, center.x, center.y, radius, 0, 2 * M_PI);
  setColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void UIGraphicsContext::fillCircle(CGPoint center, double radius, const Color& color) {
  cairo_new_path(cr_);
  cairo_arc(cr_, center.x, center.y, radius, 0, 2 * M_PI);
  setColor(color);
  cairo_fill(cr_);
}

// A strip half a unit high from x1 to x2 in the separator colour.
void UIGraphicsContext::hairline(double x1, double y, double x2) {
  fill(CGRect::make(x1, y, x2 - x1, 0.5), palette::separator());
}

double UIGraphicsContext::text(const std::string& value, CGRect box, const TextStyle& style) {
  // Empty text or a box with no width draws nothing and reports height 0.
  if (value.empty() || box.size.width <= 0) return 0;
  PangoLayout* layout = layoutFor(cr_, value, box.size.width, style);
  int widthUnits = 0, heightUnits = 0;
  pango_layout_get_size(layout, &widthUnits, &heightUnits);
  const double height = heightUnits / static_cast<double>(PANGO_SCALE);
  // One-line text is centred vertically: in a box 44 high, text 20 high starts 12 below the top.
  // Wrapped text starts at the top.
  const double top = style.wrap ? box.origin.y : box.origin.y + (box.size.height - height) / 2;
  // Saved so the text colour does not stay the source after this call.
  cairo_save(cr_);
  setColor(style.color);
  cairo_move_to(cr_, box.origin.x, top);
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
  g_object_unref(layout);
  return height;
}

CGSize UIGraphicsContext::measure(const std::string& value, double width, const TextStyle& style) {
  // Forced to wrap so the size is that of the text broken to the given width; the logical extents
  // include line spacing, not just inked pixels.
  TextStyle wrapped = style;
  wrapped.wrap = true;
  PangoLayout* layout = layoutFor(cr_, value, width, wrapped);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  g_object_unref(layout);
  return CGSize{static_cast<double>(logical.width), static_cast<double>(logical.height)};
}

void UIGraphicsContext::image(const graphics::UIImage& picture, CGRect box) {
  // Pictures with no surface or a zero dimension are skipped, so the scale below never divides by
  // zero.
  if (!picture.cairoSurface() || picture.pixelWidth() <= 0 || picture.pixelHeight() <= 0) return;
  // Fits the whole picture: a 200 by 200 picture in a 100 by 50 box gets scale 0.25, drawn 50 by
  // 50 and offset 25 from the left.
  const double scale =
      std::min(box.size.width / picture.pixelWidth(), box.size.height / picture.pixelHeight());
  const double dw = picture.pixelWidth() * scale, dh = picture.pixelHeight() * scale;
  cairo_save(cr_);
  cairo_translate(cr_, box.origin.x + (box.size.width - dw) / 2,
                  box.origin.y + (box.size.height - dh) / 2);
  cairo_scale(cr_, scale, scale);
  cairo_set_source_surface(cr_, picture.cairoSurface(), 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void UIGraphicsContext::spinner(CGPoint center, double radius, const Color& color) {
  cairo_save(cr_);
  cairo_set_line_width(cr_, radius / 4);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  // Twelve spokes 30 degrees apart, from half the radius out to the radius; opacity replaces the
  // colour's alpha and rises from 0.25 to 1.0 around the circle.
  for (int i = 0; i < 12; ++i) {
    const double angle = i * M_PI / 6;
    Color shade = color;
    shade.rgba.alpha = 0.25 + 0.75 * i / 11.0;
    setColor(shade);
    cairo_move_to(cr_, center.x + std::cos(angle) * radius * 0.5,
                  center.y + std::sin(angle) * radius * 0.5);
    cairo_line_to(cr_, center.x + std::cos(angle) * radius, center.y + std::sin(angle) * radius);
    cairo_stroke(cr_);
  }
  cairo_restore(cr_);
}

// Pushes a cairo state and narrows drawing to the rectangle; each call needs one matching restore.
void UIGraphicsContext::saveClipped(CGRect rect) {
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr_);
}

void UIGraphicsContext::restore() { cairo_restore(cr_); }

}  // namespace uikit
