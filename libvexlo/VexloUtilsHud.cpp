#include "libvexlo/VexloUtilsHud.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "companion/KBActivityAlert.h"
#include "libvexlo/VexloUtilsPlatform.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIScreen.h"
#include "platform/runtime/Runtime.h"

namespace VexloUtils {

namespace {

// The current display and whether it reached the screen. Main queue only.
struct Hud {
  objc::id display;
  bool presented = false;
};
Hud& current() {
  static Hud* hud = new Hud();  // never destroyed
  return *hud;
}

// Takes the display off the screen and then runs `done`.
void closeDisplay(const Hud& hud, std::function<void()> done) {
  auto controller = std::dynamic_pointer_cast<uikit::UIViewController>(hud.display);
  if (hud.presented && controller &&
      hud.display->respondsToSelector("dismissViewControllerAnimated:completion:")) {
    // Dismissed from the presenter's side: a presenter that moved on to something else is
    // left alone.
    if (auto presenter = controller->presentingViewController();
        presenter && presenter->presentedViewController() == controller) {
      controller->dismissViewControllerAnimated(true, std::move(done));
      return;
    }
  } else if (hud.display) {
    objc::send(hud.display, "close");
  }
  if (done) done();
}

}  // namespace

bool hasAlertControllers() { return objc::objc_getClass("UIAlertController") && isIOS_8(); }

void showHud(const std::string& title, const std::optional<std::string>& message,
             const std::shared_ptr<uikit::UIViewController>& presenter) {
  std::string text = message.value_or("");
  dispatch::mainQueue().async([title, text, presenter] {
    Hud& hud = current();
    if (hud.display) {
      // A second show replaces the first: take the first away at once, so that it does not
      // stay up for good and the presenter is free for the new one.
      auto controller = std::dynamic_pointer_cast<uikit::UIViewController>(hud.display);
      if (hud.presented && controller && controller->presentingViewController()) {
        controller->dismissViewControllerAnimated(false);
      } else {
        objc::send(hud.display, "close");
      }
      hud = {};
    }
    if (hasAlertControllers()) {
      auto alert = companion::KBActivityAlertController::alertControllerWithTitle(
          title, ns::stringWithFormat("%@\n\n\n", text), uikit::UIAlertControllerStyle::Alert);
      hud.display = alert;
      hud.presented = alert->show(presenter);
    } else {
      auto view = std::make_shared<companion::KBActivityAlertView>(title, text);
      hud.display = view;
      objc::send(view, "show");
      hud.presented = true;
    }
  });
}

void hideHud(std::function<void()> completion) {
  dispatch::mainQueue().async([completion = std::move(completion)]() mutable {
    Hud hud = current();
    current() = {};
    closeDisplay(hud, std::move(completion));
  });
}

void hideHud() { hideHud(nullptr); }

bool isHudShowing() { return current().display != nullptr; }

std::optional<uikit::Color> navigationBarColor(const ns::Bundle& bundle) {
  std::shared_ptr<graphics::UIImage> image;
  if (auto path = bundle.pathForResource("nav", "png")) {
    image = graphics::UIImage::imageWithContentsOfFile(*path);
  }
  if (!image) {
    // The image cache's lookup: the picture for the screen's scale.
    int scale = static_cast<int>(graphics::UIScreen::mainScreen().scale());
    for (int s = scale; s >= 2 && !image; --s) {
      if (auto path = bundle.pathForResource("nav@" + std::to_string(s) + "x", "png")) {
        image = graphics::UIImage::imageWithContentsOfFile(*path);
      }
    }
  }
  if (!image) return std::nullopt;
  return uikit::Color::colorWithPatternImage(std::move(image));
}

int64_t getIdetifierIndex(const ns::Array& entries, const std::string& identifier) {
  const icu::UnicodeString wanted = icu::UnicodeString::fromUTF8(identifier);
  for (size_t i = entries.size(); i-- > 0;) {
    ns::Value label = objc::valueForKeyPath(entries[i], "label");
    if (!label.string()) continue;
    if (icu::UnicodeString::fromUTF8(*label.string()).caseCompare(wanted, U_FOLD_CASE_DEFAULT) ==
        0) {
      return static_cast<int64_t>(i);
    }
  }
  return -1;
}

ns::Value specifier(const ns::Array& entries, const std::string& identifier) {
  int64_t index = getIdetifierIndex(entries, identifier);
  return index < 0 ? ns::Value() : entries[static_cast<size_t>(index)];
}

}  // namespace VexloUtils
