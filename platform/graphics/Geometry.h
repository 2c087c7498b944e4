// Points, sizes and rectangles in points (1/72 inch); x grows to the right, y downwards.
#pragma once

#include <limits>

namespace graphics {

// The "no limit" length of the measuring operations (unlimited height, say).
inline constexpr double CGFloatMax = std::numeric_limits<double>::max();

struct CGPoint {
  double x = 0;
  double y = 0;
};

struct CGSize {
  double width = 0;
  double height = 0;
};

struct CGRect {
  CGPoint origin;
  CGSize size;

  static CGRect make(double x, double y, double width, double height) {
    return CGRect{{x, y}, {width, height}};
  }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
};

// Line-break modes and alignments of the string drawing operations.
enum class NSLineBreakMode { ByWordWrapping = 0, ByCharWrapping = 1, ByClipping = 2 };
enum class NSTextAlignment { Left = 0, Center = 1, Right = 2 };

}  // namespace graphics
