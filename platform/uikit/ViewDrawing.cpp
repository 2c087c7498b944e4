// How the simple views draw and describe themselves: labels, pictures, the activity indicator,
// buttons, switches and text fields.
#include <algorithm>

#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIGraphics.h"

namespace uikit {

namespace {

// Center and Right map across directly; every other alignment draws as Left.
TextAlign alignOf(NSTextAlignment alignment) {
  switch (alignment) {
    case NSTextAlignment::Center:
      return TextAlign::Center;
    case NSTextAlignment::Right:
      return TextAlign::Right;
    default:
      return TextAlign::Left;
  }
}

}  // namespace

// The background is drawn first, then the text over it. Without a font the size is 17 points, and
// the text is bold only when the font name contains "Bold". The colour defaults to black, and the
// text wraps unless numberOfLines is exactly 1, so 0 wraps as well.
void UILabel::drawRect(UIGraphicsContext& context, CGRect rect) {
  UIView::drawRect(context, rect);
  TextStyle style;
  style.size = font() ? font()->pointSize() : 17;
  style.bold = font() && font()->fontName().find("Bold") != std::string::npos;
  style.color = textColor().value_or(Color::rgb(0, 0, 0));
  style.align = alignOf(textAlignment());
  style.wrap = numberOfLines() != 1;
  context.text(text(), rect, style);
}

void UIImageView::drawRect(UIGraphicsContext& context, CGRect rect) {
  UIView::drawRect(context, rect);
  if (image()) context.image(*image(), rect);
}

void UIActivityIndicatorView::drawRect(UIGraphicsContext& context, CGRect rect) {
  UIView::drawRect(context, rect);
  // A stopped indicator draws only its background.
  if (!isAnimating()) return;
  // Gray and Medium draw in the secondary text colour and every other style in white. The spinner
  // is centred in the rect with a radius of half its shorter side: a 20×40 rect gives radius 10 at
  // origin plus (10, 20).
  const Color color = style() == UIActivityIndicatorViewStyle::Gray ||
                              style() == UIActivityIndicatorViewStyle::Medium
                          ? palette::secondaryText()
                          : Color::rgb(1, 1, 1);
  context.spinner({rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2},
                  std::min(rect.size.width, rect.size.height) / 2, color);
}

void UIButton::drawRect(UIGraphicsContext& context, CGRect rect) {
  UIView::drawRect(context, rect);
  // Title colour first, then the view's tint colour, then the palette tint.
  const Color tint = titleColor().value_or(tintColor().value_or(palette::tint()));
  // A control is treated as a back button only when it is labelled "Back" and has no image. The
  // 30-point chevron sits in a 16-point box shifted 2 right and 3 up. The title starts 20 points
  // in, in a box 10 points wider than the rect.
  if (accessibilityLabel() == "Back" && !image()) {
    // A back button: the chevron, then its title (the previous screen's, or an unread count).
    TextStyle chevron;
    chevron.size = 30;
    chevron.color = tint;
    context.text("‹", CGRect::make(rect.origin.x + 2, rect.origin.y - 3, 16, rect.size.height),
                 chevron);
    TextStyle style;
    style.color = tint;
    context.text(
        title(),
        CGRect::make(rect.origin.x + 20, rect.origin.y, rect.size.width + 10, rect.size.height),
        style);
    return;
  }
  // An image button draws only its image, never its title.
  if (image()) {
    context.image(*image(), rect);
    return;
  }
  TextStyle style;
  // A disabled button draws its centred title in the placeholder colour.
  style.color = isEnabled() ? tint : palette::placeholder();
  style.align = TextAlign::Center;
  context.text(title(), rect, style);
}

void UIButton::describe(ScreenDescription& screen) {
  // Records what the screen description shows for a button, together with the button itself.
  screen.buttons.push_back(
      Button{label(), tag(), isEnabled(), alpha(), std::static_pointer_cast<UIButton>(self())});
}

void UISwitch::drawRect(UIGraphicsContext& context, CGRect rect) {
  UIView::drawRect(context, rect);
  // The track is always 51×31 at the rect's left edge, centred vertically: a 44-point-high rect
  // puts it 6.5 points down. The 13.5-radius knob is centred 15.5 points from the left when off
  // and 35.5 when on. A disabled switch is covered with half-transparent white.
  const double x = rect.origin.x, y = rect.origin.y + (rect.size.height - 31) / 2;
  const Color on = onTintColor().value_or(Color::systemGreenColor());
  context.fillRounded(CGRect::make(x, y, 51, 31), 15.5, isOn() ? on : Color::rgb(0.9, 0.9, 0.92));
  context.fillCircle({isOn() ? x + 35.5 : x + 15.5, y + 15.5}, 13.5, Color::rgb(1, 1, 1));
  if (!isEnabled()) context.fill(CGRect::make(x, y, 51, 31), Color::rgb(1, 1, 1, 0.5));
}

void UITextField::drawRect(UIGraphicsContext& context, CGRect rect) {
  UIView::drawRect(context, rect);
  TextStyle style;
  // Empty text shows the placeholder instead, in the placeholder colour; otherwise the text colour
  // applies, defaulting to black.
  style.color = text().empty() ? palette::placeholder() : textColor().value_or(Color::rgb(0, 0, 0));
  style.align = alignOf(textAlignment());
  context.text(text().empty() ? placeholder() : text(), rect, style);
  // The focused field gets a 1-point tint line along its bottom edge.
  if (isFirstResponder()) {
    context.fill(
        CGRect::make(rect.origin.x, rect.origin.y + rect.size.height - 1, rect.size.width, 1),
        palette::tint());
  }
}

void UITextField::describe(ScreenDescription& screen) {
  // Records the field's text, its placeholder and the field itself.
  screen.textFields.push_back(
      TextField{text(), placeholder(), std::static_pointer_cast<UITextField>(self())});
}

}  // namespace uikit
