// The main screen's scale factor: pixels per point. The device layer sets it at start-up; tests
// change it between cases. Reads and writes are atomic, so any thread may ask.
#pragma once

namespace graphics {

class UIScreen {
 public:
  static UIScreen& mainScreen();

  double scale() const;
  void setScale(double scale);

  UIScreen(const UIScreen&) = delete;
  UIScreen& operator=(const UIScreen&) = delete;

 private:
  UIScreen() = default;
};

}  // namespace graphics
