#include "platform/graphics/ColourEmoji.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace graphics {

namespace {

constexpr double kScale = 8;  // of the rendered pictures, against points
constexpr size_t kCacheCapacity = 512;

// One emoji run, made once per text and size: the outline text that carries its code points and
// the colour picture, with their widths and baselines in points.
struct EmojiRun {
  PangoLayout* outline = nullptr;  // null without the outline font
  double outlineWidth = 0;
  double outlineBaseline = 0;
  std::shared_ptr<cairo_surface_t> picture;  // null when the colour font draws nothing
  double pictureWidth = 0;
  double pictureBaseline = 0;
  ~EmojiRun() {
    if (outline) g_object_unref(outline);
  }
};

bool isFamily(PangoFont* font, const char* family) {
  if (!font) return false;
  PangoFontDescription* description = pango_font_describe(font);
  const char* name = pango_font_description_get_family(description);
  const bool same = name && std::strcmp(name, family) == 0;
  pango_font_description_free(description);
  return same;
}

// A layout of text in that family alone at an absolute size; null when the family is missing.
PangoLayout* layoutIn(PangoContext* context, const std::string& text, const char* family,
                      double size) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, family);
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  // Pango prefers a colour font for emoji over the family asked for: only this family, then.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_fallback_new(FALSE));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  bool all = line && line->runs && pango_layout_get_line_count(layout) == 1;
  for (GSList* l = line ? line->runs : nullptr; l && all; l = l->next) {
    all = isFamily(static_cast<PangoGlyphItem*>(l->data)->item->analysis.font, family);
  }
  if (all) return layout;
  g_object_unref(layout);
  return nullptr;
}

PangoContext* pictureContext() {
  struct Holder {
    PangoContext* context;
    Holder() {
      context = pango_font_map_create_context(pango_cairo_font_map_get_default());
      pango_cairo_context_set_resolution(context, 72);
    }
    ~Holder() { g_object_unref(context); }
  };
  thread_local Holder holder;
  return holder.context;
}

std::unique_ptr<EmojiRun> makeRun(PangoContext* context, const std::string& text, double size) {
  auto run = std::make_unique<EmojiRun>();
  run->outline = layoutIn(context, text, kOutlineEmojiFamily, size);
  if (run->outline) {
    PangoRectangle logical;
    pango_layout_get_extents(run->outline, nullptr, &logical);
    run->outlineWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    run->outlineBaseline =
        static_cast<double>(pango_layout_get_baseline(run->outline)) / PANGO_SCALE;
  }
  if (PangoLayout* colour = layoutIn(pictureContext(), text, kColourEmojiFamily, size * kScale)) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(colour, nullptr, &logical);
    if (logical.width > 0 && logical.height > 0) {
      cairo_surface_t* picture =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, logical.width, logical.height);
      cairo_t* cr = cairo_create(picture);
      cairo_move_to(cr, -logical.x, -logical.y);
      pango_cairo_show_layout(cr, colour);
      cairo_destroy(cr);
      run->picture.reset(picture, cairo_surface_destroy);
      run->pictureWidth = logical.width / kScale;
      run->pictureBaseline =
          (static_cast<double>(pango_layout_get_baseline(colour)) / PANGO_SCALE - logical.y) /
          kScale;
    }
    g_object_unref(colour);
  }
  return run;
}

// The emoji run of a text and size from this thread's cache. Layouts belong to the context of
// the line they are drawn with, which is this thread's.
const EmojiRun& emojiRun(PangoContext* context, const std::string& text, double size) {
  thread_local std::unordered_map<std::string, std::unique_ptr<EmojiRun>> cache;
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(context)) + '\x1f' +
                    std::to_string(size) + '\x1f' + text;
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  if (cache.size() >= kCacheCapacity) cache.clear();
  return *cache.emplace(std::move(key), makeRun(context, text, size)).first->second;
}

}  // namespace

bool mayHoldEmoji(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0xF0) return true;
    if (b == 0xEF && i + 2 < length && static_cast<unsigned char>(text[i + 1]) == 0xB8 &&
        static_cast<unsigned char>(text[i + 2]) == 0x8F)
      return true;
  }
  return false;
}

bool drawColourEmoji(cairo_t* cr, PangoContext* context, std::string_view text, double size,
                     double x, double baseline, double width, double ascent, double height) {
  const EmojiRun& emoji = emojiRun(context, std::string(text), size);
  if (!emoji.picture) return false;
  cairo_save(cr);
  if (emoji.outline && emoji.outlineWidth > 0) {
    // The code points, where the run is, for copy and search; kept within the run's box, which
    // the white ground then hides.
    cairo_save(cr);
    cairo_rectangle(cr, x, baseline - ascent, width, height);
    cairo_clip(cr);
    cairo_translate(cr, x, baseline);
    cairo_scale(cr, width / emoji.outlineWidth, 1);
    cairo_move_to(cr, 0, -emoji.outlineBaseline);
    pango_cairo_show_layout(cr, emoji.outline);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, x, baseline - ascent, width, height);
    cairo_fill(cr);
  }
  cairo_translate(cr, x + (width - emoji.pictureWidth) / 2, baseline - emoji.pictureBaseline);
  cairo_scale(cr, 1 / kScale, 1 / kScale);
  cairo_set_source_surface(cr, emoji.picture.get(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

void drawLineWithColourEmoji(cairo_t* cr, PangoLayoutLine* line, double x, double baseline) {
  if (!cr || !line) return;
  const char* text = pango_layout_get_text(line->layout);
  PangoContext* context = pango_layout_get_context(line->layout);
  double runX = x;
  for (GSList* l = line->runs; l; l = l->next) {
    auto* run = static_cast<PangoGlyphItem*>(l->data);
    PangoRectangle logical;
    pango_glyph_string_extents(run->glyphs, run->item->analysis.font, nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    bool drawn = false;
    if (isFamily(run->item->analysis.font, kColourEmojiFamily)) {
      PangoFontDescription* description = pango_font_describe(run->item->analysis.font);
      const double size =
          static_cast<double>(pango_font_description_get_size(description)) / PANGO_SCALE;
      pango_font_description_free(description);
      drawn = drawColourEmoji(
          cr, context,
          std::string_view(text + run->item->offset, static_cast<size_t>(run->item->length)), size,
          runX, baseline, width, -static_cast<double>(logical.y) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE);
    }
    if (!drawn) {  // other text, or the colour font draws it after all
      cairo_move_to(cr, runX, baseline);
      pango_cairo_show_glyph_item(cr, text, run);
    }
    runX += width;
  }
}

}  // namespace graphics
