// Draws the settings bundle's images with cairo and writes them as <name>.png, <name>@2x.png and
// <name>@3x.png into the folder given as the only argument. The drawings are ours: simple flat
// shapes at a base size in points, scaled for each screen.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Colour components are cairo's 0 to 1 channel values; every colour is opaque, since set() passes
// no alpha.
struct Colour {
  double r, g, b;
};
// kBrand and kBrandDark are the top and bottom stops of the logo's gradient; kBar is darker than
// kBrand so the bar tile carries white text.
constexpr Colour kBrand{0.16, 0.45, 0.90};
constexpr Colour kBrandDark{0.10, 0.30, 0.68};
constexpr Colour kBar{0.11, 0.36, 0.80};
constexpr Colour kWhite{1, 1, 1};
constexpr Colour kGrey{0.55, 0.55, 0.58};
constexpr Colour kGreen{0.20, 0.70, 0.35};
constexpr Colour kRed{0.85, 0.25, 0.22};

// Makes the colour the source for every later fill and stroke until the next set() or
// cairo_set_source call.
void set(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Adds one closed rounded rectangle, going clockwise from the top-right arc; r must be at most
// half of w and of h, or the corner arcs cross.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without a new sub-path, the first arc would draw a line from any current point left by earlier
  // drawing.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A speech bubble with three text lines: the product's mark.
void logo(cairo_t* cr, double s) {
  // A vertical gradient over the full height, from kBrand at the top to kBrandDark at the bottom.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, s);
  cairo_pattern_add_color_stop_rgb(g, 0, kBrand.r, kBrand.g, kBrand.b);
  cairo_pattern_add_color_stop_rgb(g, 1, kBrandDark.r, kBrandDark.g, kBrandDark.b);
  // The corner radius grows with the size: at 60 points and 1x it is 13.2 pixels.
  roundedRect(cr, 0, 0, s, s, s * 0.22);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // cairo_set_source keeps its own reference to the pattern, so releasing this one after the fill
  // does not affect the drawing.
  cairo_pattern_destroy(g);
  set(cr, kWhite);
  roundedRect(cr, s * 0.16, s * 0.18, s * 0.68, s * 0.48, s * 0.12);
  cairo_fill(cr);
  // The bubble's tail is a triangle below its lower-left side. cairo_fill closes the open path
  // itself.
  cairo_move_to(cr, s * 0.30, s * 0.62);
  cairo_line_to(cr, s * 0.24, s * 0.82);
  cairo_line_to(cr, s * 0.46, s * 0.64);
  cairo_fill(cr);
  set(cr, kBrand);
  cairo_set_line_width(cr, s * 0.05);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // All three lines go into one path and are stroked once. For s = 60 they sit at y = 18, 24.6 and
  // 31.2, and the third ends at 33 instead of 43.2.
  for (int i = 0; i < 3; ++i) {
    double y = s * (0.30 + 0.11 * i);
    cairo_move_to(cr, s * 0.28, y);
    cairo_line_to(cr, s * (i == 2 ? 0.55 : 0.72), y);
  }
  cairo_stroke(cr);
}

// A filled brand disc of radius 0.45 s with a round-capped white tick.
void check(cairo_t* cr, double s) {
  cairo_arc(cr, s / 2, s / 2, s * 0.45, 0, 2 * M_PI);
  set(cr, kBrand);
  cairo_fill(cr);
  set(cr, kWhite);
  cairo_set_line_width(cr, s * 0.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, s * 0.28, s * 0.52);
  cairo_line_to(cr, s * 0.44, s * 0.67);
  cairo_line_to(cr, s * 0.72, s * 0.36);
  cairo_stroke(cr);
}

void uncheck(cairo_t* cr, double s) {
  // The ring's radius 0.42 s plus half its 0.06 s line reaches 0.45 s, the same outer edge as the
  // filled check disc.
  cairo_arc(cr, s / 2, s / 2, s * 0.42, 0, 2 * M_PI);
  set(cr, kGrey);
  cairo_set_line_width(cr, s * 0.06);
  cairo_stroke(cr);
}

// A tray with an arrow leaving it: the share action.
void action(cairo_t* cr, double s) {
  set(cr, kBrand);
  cairo_set_line_width(cr, s * 0.07);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The tray's top edge stops at 0.34 and 0.66, leaving a gap where the arrow shaft rises through
  // it.
  cairo_move_to(cr, s * 0.34, s * 0.40);
  cairo_line_to(cr, s * 0.22, s * 0.40);
  cairo_line_to(cr, s * 0.22, s * 0.90);
  cairo_line_to(cr, s * 0.78, s * 0.90);
  cairo_line_to(cr, s * 0.78, s * 0.40);
  cairo_line_to(cr, s * 0.66, s * 0.40);
  cairo_move_to(cr, s * 0.5, s * 0.62);
  cairo_line_to(cr, s * 0.5, s * 0.08);
  // The two arrowhead strokes meet at the top of the shaft.
  cairo_move_to(cr, s * 0.34, s * 0.22);
  cairo_line_to(cr, s * 0.5, s * 0.08);
  cairo_line_to(cr, s * 0.66, s * 0.22);
  cairo_stroke(cr);
}

// A sheet with its top-right corner cut. With x = 0.18 s, w = 0.64 s and fold = 0.2 s, the cut
// runs from (0.62 s, 0.06 s) to (0.82 s, 0.26 s).
void page(cairo_t* cr, double s, Colour c) {
  double x = s * 0.18, w = s * 0.64, fold = s * 0.2;
  cairo_move_to(cr, x, s * 0.06);
  cairo_line_to(cr, x + w - fold, s * 0.06);
  cairo_line_to(cr, x + w, s * 0.06 + fold);
  cairo_line_to(cr, x + w, s * 0.94);
  cairo_line_to(cr, x, s * 0.94);
  cairo_close_path(cr);
  set(cr, kWhite);
  // The fill keeps the path, so the outline that follows is stroked around the same shape over the
  // white.
  cairo_fill_preserve(cr);
  set(cr, c);
  cairo_set_line_width(cr, s * 0.05);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  // The folded flap is a separate open path, stroked after the outline so that it is drawn on top.
  cairo_move_to(cr, x + w - fold, s * 0.06);
  cairo_line_to(cr, x + w - fold, s * 0.06 + fold);
  cairo_line_to(cr, x + w, s * 0.06 + fold);
  cairo_stroke(cr);
}

// A report page with a plus: make a report.
void generate(cairo_t* cr, double s) {
  // The plus is centred at (0.5 s, 0.60 s), in the lower part of the sheet below the fold.
  page(cr, s, kBrand);
  set(cr, kBrand);
  cairo_set_line_width(cr, s * 0.08);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, s * 0.5, s * 0.42);
  cairo_line_to(cr, s * 0.5, s * 0.78);
  cairo_move_to(cr, s * 0.32, s * 0.60);
  cairo_line_to(cr, s * 0.68, s * 0.60);
  cairo_stroke(cr);
}

void cancel(cairo_t* cr, double s) {
  cairo_arc(cr, s / 2, s / 2, s * 0.45, 0, 2 * M_PI);
  set(cr, kRed);
  cairo_fill(cr);
  set(cr, kWhite);
  cairo_set_line_width(cr, s * 0.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, s * 0.33, s * 0.33);
  cairo_line_to(cr, s * 0.67, s * 0.67);
  cairo_move_to(cr, s * 0.67, s * 0.33);
  cairo_line_to(cr, s * 0.33, s * 0.67);
  cairo_stroke(cr);
}

// The navigation bar's texture, tiled over the bar and used as the switches' on colour: one
// flat brand colour, dark enough for white titles and buttons, so that the tiles never show.
void nav(cairo_t* cr, double s) {
  set(cr, kBar);
  // The whole square is one colour, so adjacent tiles show no seams.
  cairo_rectangle(cr, 0, 0, s, s);
  cairo_fill(cr);
}

// The social link: a light-blue round badge with a small bubble.
void twitter(cairo_t* cr, double s) {
  cairo_arc(cr, s / 2, s / 2, s * 0.46, 0, 2 * M_PI);
  // This badge colour is set inline and is not one of the shared palette constants.
  cairo_set_source_rgb(cr, 0.11, 0.63, 0.95);
  cairo_fill(cr);
  set(cr, kWhite);
  cairo_arc(cr, s * 0.5, s * 0.46, s * 0.22, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, s * 0.38, s * 0.58);
  cairo_line_to(cr, s * 0.30, s * 0.74);
  cairo_line_to(cr, s * 0.50, s * 0.64);
  cairo_fill(cr);
}

// A page with a coloured band naming the report type.
void fileType(cairo_t* cr, double s, const char* label, Colour c) {
  page(cr, s, kGrey);
  set(cr, c);
  // The band runs from 0.08 s to 0.92 s, so it sticks out past both sides of the page, which spans
  // 0.18 s to 0.82 s.
  cairo_rectangle(cr, s * 0.08, s * 0.52, s * 0.84, s * 0.28);
  cairo_fill(cr);
  set(cr, kWhite);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, s * 0.22);
  cairo_text_extents_t e;
  cairo_text_extents(cr, label, &e);
  // The x and y bearings are subtracted so that the ink box, not the text origin, is centred. The
  // box lands on the band's middle at 0.52 s + 0.14 s = 0.66 s.
  cairo_move_to(cr, (s - e.width) / 2 - e.x_bearing, s * 0.66 - e.height / 2 - e.y_bearing);
  cairo_show_text(cr, label);
}

// name is the file stem, points is the side length at 1x, and draw receives the side length in
// pixels.
struct Drawing {
  std::string name;
  double points;
  std::function<void(cairo_t*, double)> draw;
};

}  // namespace

// Returns 2 on wrong usage, 1 if any file failed to write, and 0 otherwise. A failed write does
// not stop the remaining files.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<Drawing> drawings{
      {"Vexlo", 60, logo},
      {"check", 24, check},
      {"uncheck", 24, uncheck},
      {"action", 25, action},
      {"generate", 25, generate},
      {"cancel", 25, cancel},
      {"nav", 4, nav},
      {"twitter", 25, twitter},
      {"csv", 32, [](cairo_t* cr, double s) { fileType(cr, s, "CSV", kGreen); }},
      {"pdf", 32, [](cairo_t* cr, double s) { fileType(cr, s, "PDF", kRed); }},
      {"txt", 32, [](cairo_t* cr, double s) { fileType(cr, s, "TXT", kBrand); }},
  };
  int failures = 0;
  for (const auto& d : drawings) {
    for (int scale : {1, 2, 3}) {
      // Rounded to whole pixels. For example, 25 points gives 25, 50 and 75 pixels, and "nav"
      // gives 4, 8 and 12.
      int pixels = static_cast<int>(std::lround(d.points * scale));
      // A new ARGB32 surface is fully transparent, so anything a drawing leaves unpainted stays
      // transparent in the PNG.
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
      cairo_t* cr = cairo_create(surface);
      d.draw(cr, pixels);
      // Only the context is released here; the surface stays alive for the write below.
      cairo_destroy(cr);
      std::string file =
          folder + "/" + d.name + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png";
      if (cairo_surface_write_to_png(surface, file.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        ++failures;
      }
      // The surface is released whether or not the write succeeded.
      cairo_surface_destroy(surface);
    }
  }
  return failures == 0 ? 0 : 1;
}
