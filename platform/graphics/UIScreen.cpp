/*
 * Keeps the main screen's scale factor in one process-wide atomic, starting at 2.0, which scale()
 * reads and setScale() overwrites.
 */
#include "platform/graphics/UIScreen.h"

#include <atomic>

namespace graphics {

namespace {
std::atomic<double> gScale{2.0};
}  // namespace

UIScreen& UIScreen::mainScreen() {
  // Created on first call and never deleted, so the returned reference stays valid through static
  // destruction.
  static UIScreen* screen = new UIScreen;
  return *screen;
}

// Relaxed ordering makes the read atomic, but other memory written before setScale is not
// guaranteed to be visible.
double UIScreen::scale() const { return gScale.load(std::memory_order_relaxed); }

void UIScreen::setScale(double scale) { gScale.store(scale, std::memory_order_relaxed); }

}  // namespace graphics
