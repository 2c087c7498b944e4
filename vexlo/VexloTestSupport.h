// Test helper: the host classes of system 13 and the tweak's Messages hooks, installed once per
// test process (hooks stay for the life of a process, as on the phone). Before the hooks go in,
// the back-swipe questions of the interactive transition answer NO, as the system answers when
// the navigation bar is hidden, so that the tweak's own answers show.
#pragma once

#include <mutex>
#include <string>

#include "platform/chatkit/ChatKitHostClasses.h"
#include "platform/uikit/UIKit.h"
#include "vexlo/VexloBootstrap.h"

namespace vexlo_test {

inline constexpr const char* kBackSwipeQuestions[] = {
    "gestureRecognizer:shouldReceiveTouch:",
    "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:",
    "gestureRecognizerShouldBegin:"};

inline void installMessagesHooksOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    uikit::registerClasses();
    chatkit::registerHostClasses("13.0");
    objc::Class* transition = objc::objc_getClass("_UINavigationInteractiveTransition");
    for (const char* question : kBackSwipeQuestions) {
      objc::replaceMethod(
          transition, question,
          [](const objc::id&, std::string_view, const objc::Args&) { return ns::Value(false); });
    }
    installCommonMessagesHooks();
    installChatControllerHooks();
  });
}

}  // namespace vexlo_test
