// Colours of the interface: a plain colour, or a picture repeated as a pattern
// (`colorWithPatternImage:`), as navigation bars of the settings pages use.
#pragma once

#include <memory>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"

namespace uikit {

struct Color {
  graphics::UIColor rgba;
  // When present the colour paints this picture, repeated from the top-left corner.
  std::shared_ptr<const graphics::UIImage> pattern;

  Color() = default;
  Color(graphics::UIColor color) : rgba(color) {}  // NOLINT: a plain colour is a colour
  static Color colorWithPatternImage(std::shared_ptr<const graphics::UIImage> image) {
    Color color;
    color.pattern = std::move(image);
    return color;
  }
  static Color rgb(double red, double green, double blue, double alpha = 1) {
    return Color(graphics::UIColor{red, green, blue, alpha});
  }
  static Color grayColor() { return rgb(0.5, 0.5, 0.5); }
  static Color lightGrayColor() { return rgb(2.0 / 3, 2.0 / 3, 2.0 / 3); }
  static Color systemBlueColor() { return rgb(0, 122.0 / 255, 1); }
  static Color systemRedColor() { return rgb(1, 59.0 / 255, 48.0 / 255); }
  static Color systemGreenColor() { return rgb(52.0 / 255, 199.0 / 255, 89.0 / 255); }
};

}  // namespace uikit
