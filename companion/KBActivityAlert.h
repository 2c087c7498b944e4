// The maker's activity alerts: a modal alert with a title, a message and a spinning activity
// indicator, and no buttons. KBActivityAlertController is shown over a view controller with
// "show:" and closed like any presented controller; KBActivityAlertView, for systems without
// alert controllers, is shown with "show" and removed with "close".
#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIAlertController.h"

namespace companion {

class KBActivityAlertController : public uikit::UIAlertController {
 public:
  static objc::Class* staticClass();
  // `alertControllerWithTitle:message:preferredStyle:`.
  static std::shared_ptr<KBActivityAlertController> alertControllerWithTitle(
      std::string title, std::string message, uikit::UIAlertControllerStyle style);
  KBActivityAlertController(std::string title, std::string message,
                            uikit::UIAlertControllerStyle style);

  const std::shared_ptr<uikit::UIActivityIndicatorView>& activityIndicator() const {
    return indicator_;
  }
  // Sends "show:": presents itself, animated, over the presenter. Answers whether it is now
  // presented (a presenter that already presents something refuses it).
  bool show(const std::shared_ptr<uikit::UIViewController>& presenter);

  // A progress display, not an alert: its title and message (without the blank lines that make
  // room for the indicator), nothing to tap.
  void describeAlert(uikit::ScreenDescription& screen) override;
  void drawAlert(uikit::UIGraphicsContext& context, uikit::CGRect screen) override;

 private:
  std::shared_ptr<uikit::UIActivityIndicatorView> indicator_;
};

class KBActivityAlertView : public uikit::UIAlertView {
 public:
  static objc::Class* staticClass();
  // `initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:` with no delegate and
  // no buttons.
  KBActivityAlertView(std::string title, std::string message);
  const std::shared_ptr<uikit::UIActivityIndicatorView>& activityIndicator() const {
    return indicator_;
  }

  void describe(uikit::ScreenDescription& screen) override;
  void drawRect(uikit::UIGraphicsContext& context, uikit::CGRect rect) override;

 private:
  std::shared_ptr<uikit::UIActivityIndicatorView> indicator_;
};

}  // namespace companion
