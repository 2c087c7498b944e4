// Colours for drawing: components from 0 to 1 in the sRGB space.
#pragma once

namespace graphics {

struct UIColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static constexpr UIColor blackColor() { return {0, 0, 0, 1}; }
  static constexpr UIColor whiteColor() { return {1, 1, 1, 1}; }
  static constexpr UIColor blueColor() { return {0, 0, 1, 1}; }
  // The platform's dark grey: one third white.
  static constexpr UIColor darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }

  bool operator==(const UIColor&) const = default;
};

}  // namespace graphics
