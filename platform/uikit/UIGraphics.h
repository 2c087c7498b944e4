// The context views draw into (the phone's current graphics context): a cairo context in
// points, with the few shapes the interface is made of - filled and rounded rectangles, hairline
// separators, text set with pango in the system font, pictures fitted into a box, and the
// activity indicator's spokes. Every view's paint method ("drawRect:") draws through it.
//
// Main thread only, as drawing on the phone is.
#pragma once

#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIColorPattern.h"

typedef struct _cairo cairo_t;

namespace uikit {

using graphics::CGPoint;
using graphics::CGRect;
using graphics::CGSize;

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  double size = 17;
  bool bold = false;
  Color color = Color::rgb(0, 0, 0);
  TextAlign align = TextAlign::Left;
  bool wrap = false;  // wrapped over lines from the top; else one line, cut with an ellipsis
};

// The platform's interface colours, shared by the views that draw them.
namespace palette {
inline Color tint() { return Color::systemBlueColor(); }
inline Color secondaryText() { return Color::rgb(0.43, 0.43, 0.45); }
inline Color placeholder() { return Color::rgb(0.7, 0.7, 0.72); }
inline Color separator() { return Color::rgb(0.78, 0.78, 0.8); }
inline Color barBackground() { return Color::rgb(0.97, 0.97, 0.97); }
inline Color groupedBackground() { return Color::rgb(0.94, 0.94, 0.96); }
inline Color destructive() { return Color::systemRedColor(); }
inline Color dimmedOverlay() { return Color::rgb(0, 0, 0, 0.4); }
}  // namespace palette

class UIGraphicsContext {
 public:
  // Draws into cr, whose user units are points; the context does not own it.
  explicit UIGraphicsContext(cairo_t* cr) : cr_(cr) {}
  UIGraphicsContext(const UIGraphicsContext&) = delete;
  UIGraphicsContext& operator=(const UIGraphicsContext&) = delete;

  cairo_t* cairo() const { return cr_; }

  // The part of the screen not covered by bars: scrolling content (a table) starts below
  // visibleTop, as the phone insets it under a navigation bar.
  CGRect visibleArea() const { return visibleArea_; }
  void setVisibleArea(CGRect area) { visibleArea_ = area; }

  void setColor(const Color& color);
  void fill(CGRect rect, const Color& color);
  void fillRounded(CGRect rect, double radius, const Color& color);
  void strokeCircle(CGPoint center, double radius, double width, const Color& color);
  void fillCircle(CGPoint center, double radius, const Color& color);
  // A half-point separator line from x1 to x2 at y.
  void hairline(double x1, double y, double x2);

  // Draws the text in the box, vertically centred unless it wraps (then from the top); answers
  // the height it took.
  double text(const std::string& value, CGRect box, const TextStyle& style);
  // The size the text takes at most `width` wide, wrapped.
  CGSize measure(const std::string& value, double width, const TextStyle& style);

  // The picture fitted into the box, keeping its proportions, centred.
  void image(const graphics::UIImage& picture, CGRect box);
  // The activity indicator: twelve spokes, fading round.
  void spinner(CGPoint center, double radius, const Color& color);

  // Drawing limited to the rectangle until the matching restore.
  void saveClipped(CGRect rect);
  void restore();

 private:
  cairo_t* cr_;
  CGRect visibleArea_ = CGRect::make(0, 0, 375, 667);
};

}  // namespace uikit
