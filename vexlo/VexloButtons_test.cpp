/*
 * Checks the button frame arithmetic and the error alert's delay against fixed, hand-computed
 * numbers.
 */
#include "vexlo/VexloButtons.h"

#include <gtest/gtest.h>

#include <tuple>

#include "vexlo/VexloExport.h"

namespace {

// Frames become tuples so that EXPECT_EQ compares all four values at once and prints them on
// failure.
std::tuple<double, double, double, double> rect(const graphics::CGRect& r) {
  return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}
std::tuple<double, double, double, double> rect(double x, double y, double w, double h) {
  return {x, y, w, h};
}

TEST(VexloButtons, TheExtensionButtonSitsRightOfTheBackButtonAndItsCount) {
  struct Case {
    bool iOS14;
    int64_t unread;
    double x;
  } cases[] = {{false, 0, 50}, {false, 7, 50}, {false, 123, 70}, {true, 0, 55}, {true, 12, 65}};
  for (const Case& c : cases) {
    EXPECT_EQ(vexlo_buttons::extensionButtonFrame(c.iOS14, c.unread, nullptr).origin.x, c.x)
        << c.unread;
  }
  auto back = std::make_shared<uikit::UIView>(graphics::CGRect::make(0, 6, 40, 30));
  // The back button's top of 6 moves the system 14 frame to 6 + 4 = 10. The older layout ignores
  // the back button and stays at 4.
  EXPECT_EQ(rect(vexlo_buttons::extensionButtonFrame(true, 0, back)), rect(55, 10, 29, 29));
  EXPECT_EQ(rect(vexlo_buttons::extensionButtonFrame(false, 0, back)), rect(50, 4, 29, 29));

  const auto bar = graphics::CGRect::make(0, 0, 375, 44);
  // 375 − 85 = 290 at top 1. Cancel on system 14 is at 375 − 40 = 335 with top 10 + 1 = 11.
  EXPECT_EQ(rect(vexlo_buttons::continueFrame(bar, false)), rect(290, 1, 32, 32));
  EXPECT_EQ(rect(vexlo_buttons::cancelFrame(bar, true)), rect(335, 11, 32, 32));
  EXPECT_EQ(rect(vexlo_buttons::toggleFrame(bar, false)), rect(10, 1, 32, 32));
}

TEST(VexloExport, TheLoadErrorWaitsASecondOnlyOnSystem14AndLater) {
  EXPECT_EQ(vexlo_export::errorAlertDelay(false, true), 1.0);
  EXPECT_EQ(vexlo_export::errorAlertDelay(false, false), 0.0);
  EXPECT_EQ(vexlo_export::errorAlertDelay(true, false), 0.0);
}

}  // namespace
