#include "platform/graphics/UIFont.h"

#include <pango/pango.h>

#include <array>
#include <string_view>

namespace graphics {

namespace {

struct FaceSuffix {
  std::string_view suffix;
  PangoWeight weight;
  PangoStyle style;
};

// Face suffixes of PostScript names; pango would read "Helvetica-Bold" as a family of that name
// and fall back to a regular face, so the suffix becomes a weight and a style.
constexpr std::array<FaceSuffix, 7> kSuffixes{{
    {"-BoldOblique", PANGO_WEIGHT_BOLD, PANGO_STYLE_OBLIQUE},
    {"-BoldItalic", PANGO_WEIGHT_BOLD, PANGO_STYLE_ITALIC},
    {"-Oblique", PANGO_WEIGHT_NORMAL, PANGO_STYLE_OBLIQUE},
    {"-Italic", PANGO_WEIGHT_NORMAL, PANGO_STYLE_ITALIC},
    {"-Bold", PANGO_WEIGHT_BOLD, PANGO_STYLE_NORMAL},
    {"-Light", PANGO_WEIGHT_LIGHT, PANGO_STYLE_NORMAL},
    {"-Regular", PANGO_WEIGHT_NORMAL, PANGO_STYLE_NORMAL},
}};

std::shared_ptr<PangoFontDescription> describe(std::string_view name, double size) {
  std::string family(name);
  PangoWeight weight = PANGO_WEIGHT_NORMAL;
  PangoStyle style = PANGO_STYLE_NORMAL;
  for (const auto& s : kSuffixes) {
    if (family.size() > s.suffix.size() && family.ends_with(s.suffix)) {
      family.resize(family.size() - s.suffix.size());
      weight = s.weight;
      style = s.style;
      break;
    }
  }
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_weight(d, weight);
  pango_font_description_set_style(d, style);
  // Absolute size: at 72 dpi one pango point is one PDF point.
  pango_font_description_set_absolute_size(d, (size > 0 ? size : 0) * PANGO_SCALE);
  return {d, pango_font_description_free};
}

}  // namespace

UIFont::UIFont(std::string name, double size, std::shared_ptr<PangoFontDescription> description)
    : name_(std::move(name)), size_(size), description_(std::move(description)) {
  char* text = pango_font_description_to_string(description_.get());
  descriptionText_ = text;
  g_free(text);
}

UIFont UIFont::fontWithName(const std::string& name, double size) {
  return UIFont(name, size, describe(name, size));
}

UIFont UIFont::systemFontOfSize(double size) {
  return UIFont(".SFUIText", size, describe("Helvetica", size));
}

}  // namespace graphics
