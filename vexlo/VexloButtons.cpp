/*
 * Computes the navigation-bar frames of the extension, Continue, Cancel and toggle buttons, builds
 * system buttons with a picture, a tag and a touch-down action, and fades views in. The frame
 * functions are pure arithmetic on the system flag, the unread count and the bar's frame.
 * makeButton and setImage share one image lookup by file name, so a later picture change uses the
 * same path as creation.
 */
#include "vexlo/VexloButtons.h"

#include "libvexlo/VexloUtilsImages.h"
#include "platform/graphics/UIImage.h"

namespace vexlo_buttons {

int64_t decimalDigits(int64_t count) {
  int64_t digits = 1;
  // Digits are counted on the absolute value, so -123 and 123 both give 3: 123 becomes 12, then 1,
  // and the loop stops after two increments.
  for (count = count < 0 ? -count : count; count >= 10; count /= 10) ++digits;
  return digits;
}

graphics::CGRect extensionButtonFrame(bool iOS14, int64_t unreadCount,
                                      const std::shared_ptr<uikit::UIView>& backButton) {
  // The base offset plus 10 points per digit: system 14 with 12 unread gives 45 + 20 = 65, and the
  // older layout with 0 unread gives 40 + 10 = 50.
  const double x = (iOS14 ? 45 : 40) + 10 * static_cast<double>(decimalDigits(unreadCount));
  // Only on system 14 does the top follow the back button (its top plus 4, or 4 without one).
  // Otherwise the top is always 4.
  const double y = iOS14 ? (backButton ? backButton->frame().minY() : 0) + 4 : 4;
  return graphics::CGRect::make(x, y, 29, 29);
}

namespace {
// The top inset is 11 on system 14 and 1 otherwise.
double buttonTop(bool iOS14) { return (iOS14 ? 10 : 0) + 1; }
}  // namespace

graphics::CGRect continueFrame(const graphics::CGRect& bar, bool iOS14) {
  // Continue sits 85 points in from the bar's right edge and Cancel 40 points in. A 375-wide bar
  // puts them at 290 and 335, leaving 13 points between the two 32-point buttons.
  return graphics::CGRect::make(bar.size.width - 85, buttonTop(iOS14), 32, 32);
}
graphics::CGRect cancelFrame(const graphics::CGRect& bar, bool iOS14) {
  return graphics::CGRect::make(bar.size.width - 40, buttonTop(iOS14), 32, 32);
}
graphics::CGRect toggleFrame(const graphics::CGRect& bar, bool iOS14) {
  return graphics::CGRect::make(bar.minX() + 10, buttonTop(iOS14), 32, 32);
}

void setImage(const std::shared_ptr<uikit::UIButton>& button, const std::string& imageName) {
  // A null button is ignored. The name also goes along with the image.
  if (button) button->setImage(VexloUtils::imageWithFileName(imageName), imageName);
}

std::shared_ptr<uikit::UIButton> makeButton(const std::string& imageName, int64_t tag,
                                            const graphics::CGRect& frame, const objc::id& target,
                                            const std::string& action) {
  auto button = std::make_shared<uikit::UIButton>(uikit::UIButtonType::System);
  button->setFrame(frame);
  button->setTag(tag);
  setImage(button, imageName);
  // The action fires on touch-down, not on release.
  button->addTarget(target, action, uikit::UIControlEventTouchDown);
  return button;
}

void fadeIn(std::initializer_list<std::shared_ptr<uikit::UIView>> views) {
  for (const auto& view : views) {
    // Each non-null view starts fully transparent. Null entries are skipped in both passes.
    if (view) view->setAlpha(0);
  }
  // An animation changes the model value at once and shows the change over its duration.
  for (const auto& view : views) {
    if (view) view->setAlpha(1);
  }
}

}  // namespace vexlo_buttons
