// How the activity alerts look and are listed: a box with the title, the message and the
// spinning indicator over the dimmed screen.
#include "companion/KBActivityAlert.h"
#include "platform/uikit/ScreenDescription.h"
#include "platform/uikit/UIGraphics.h"

namespace companion {

namespace {

using uikit::CGRect;

std::string trimmedMessage(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Draws the box; answers where the indicator goes.
CGRect drawHud(uikit::UIGraphicsContext& context, CGRect screen, const std::string& title,
               const std::string& message) {
  context.fill(screen, uikit::palette::dimmedOverlay());
  const double width = 270, height = 150;
  const double left = screen.origin.x + (screen.size.width - width) / 2;
  const double top = screen.origin.y + (screen.size.height - height) / 2;
  context.fillRounded(CGRect::make(left, top, width, height), 13,
                      uikit::Color::rgb(0.97, 0.97, 0.97));
  uikit::TextStyle titleStyle;
  titleStyle.bold = true;
  titleStyle.align = uikit::TextAlign::Center;
  context.text(title, CGRect::make(left + 16, top + 14, width - 32, 24), titleStyle);
  uikit::TextStyle messageStyle;
  messageStyle.size = 13;
  messageStyle.align = uikit::TextAlign::Center;
  context.text(trimmedMessage(message), CGRect::make(left + 16, top + 40, width - 32, 20),
               messageStyle);
  return CGRect::make(left + width / 2 - 16, top + 84, 32, 32);
}

}  // namespace

void KBActivityAlertController::describeAlert(uikit::ScreenDescription& screen) {
  screen.hud = uikit::Hud{alertTitle(), trimmedMessage(message())};
}

void KBActivityAlertController::drawAlert(uikit::UIGraphicsContext& context, CGRect screen) {
  const CGRect spot = drawHud(context, screen, alertTitle(), message());
  // The indicator is a subview of the alert's view, drawn after it, where the box has room.
  indicator_->setFrame(CGRect::make(spot.origin.x - screen.origin.x,
                                    spot.origin.y - screen.origin.y, spot.size.width,
                                    spot.size.height));
}

void KBActivityAlertView::describe(uikit::ScreenDescription& screen) {
  screen.hud = uikit::Hud{title(), trimmedMessage(message())};
  screen.alert.reset();
}

void KBActivityAlertView::drawRect(uikit::UIGraphicsContext& context, CGRect) {
  const CGRect spot = drawHud(context, uikit::mainScreenBounds(), title(), message());
  context.spinner({spot.origin.x + spot.size.width / 2, spot.origin.y + spot.size.height / 2}, 16,
                  uikit::palette::secondaryText());
}

}  // namespace companion
